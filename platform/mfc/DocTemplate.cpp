/*
 * Creates and tears down the document, frame and view of a single-document program. The template
 * makes the document from its runtime class, then a frame whose LoadFrame gets a creation context
 * naming the view class, the document and the template. The template keeps the only document and
 * forgets it when the document closes itself or when creation fails.
 */
#include "DocTemplate.h"

#include "View.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
    // The document must have been allocated with new and must not be used after this call.
    delete this;
}

CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* documentClass,
                           CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : m_nIDResource(resourceId),
      m_pDocClass(documentClass),
      m_pFrameClass(frameClass),
      m_pViewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document)
{
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = document;
    context.m_pNewDocTemplate = this;
    // A frame that got its window deletes itself when the window goes, even when the
    // window could not be completed.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr,
                          &context)) {
        if (!AfxCreateReachedWindow())
            delete frame;
        return nullptr;
    }
    return frame;
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc) {
        // Cleared first, so the document being deleted no longer points at this template.
        m_pOnlyDoc->m_pDocTemplate = nullptr;
        delete m_pOnlyDoc;
    }
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR, BOOL makeVisible)
{
    // With a document open, the path is ignored and the same document is emptied again; the result
    // is null if OnNewDocument refuses, and the document stays open.
    if (m_pOnlyDoc)
        return m_pOnlyDoc->OnNewDocument() ? m_pOnlyDoc : nullptr;

    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* document = dynamic_cast<CDocument*>(object);
    if (!document) {
        delete object;
        return nullptr;
    }
    document->m_pDocTemplate = this;
    // Set before the frame is made, so GetOnlyDocument already returns the document while the
    // frame and view are created.
    m_pOnlyDoc = document;
    CFrameWnd* frame = CreateNewFrame(document);
    if (!frame || !document->OnNewDocument()) {
        if (frame)
            frame->DestroyWindow();
        m_pOnlyDoc = nullptr;
        delete document;
        return nullptr;
    }
    CWinApp* app = AfxGetApp();
    // Only the first frame made becomes the application's main window.
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    frame->InitialUpdateFrame(document, makeVisible);
    return document;
}

void CSingleDocTemplate::RemoveDocument(CDocument* document)
{
    if (m_pOnlyDoc == document)
        m_pOnlyDoc = nullptr;
}
