#pragma once
// CTVL_CPLDoc: the panel's document. All settings live in the driver, so it holds nothing.

#include "platform/mfc/Afx.h"

class CTVL_CPLDoc : public CDocument {
    DECLARE_DYNCREATE(CTVL_CPLDoc)
public:
    BOOL OnNewDocument() override { return CDocument::OnNewDocument(); }
};
