/*
 * Runs the burn options dialog. The first InitDialog makes two parameters, for the medium and for
 * verifying, that the whole program shares. It binds them to the template's popup and checkbox and
 * fills the prompt with the selected size. The getters read those parameters back, and
 * ForgetChoices deletes them so the next dialog makes them again.
 */
#include "gui/dialogs/XBackupMediaSelectDialog.h"

#include "gui/controls/XButton.h"
#include "gui/controls/XText.h"
#include "gui/lists/XPopupMenu.h"
#include "model/FloatParam.h"
#include "model/XParamInfo.h"
#include "runtime/XFileUtils.h"

char const* gBackupMediaSelectTemplateFileName = "windows\\BackupMediaSelect.txt";

namespace {

// Made by the first dialog and kept for the program's life: the user's last choices.
FloatParam* sMediaType = nullptr;
FloatParam* sVerify = nullptr;

// Sets pid 0 and calls Init before the caller's units, range, default and step count are set. The
// caller owns the returned parameter; here it is kept in the statics above and deleted only by
// ForgetChoices.
FloatParam* makeParam(int32_t units, double minimum, double maximum, double defaultValue, uint32_t steps)
{
    XParamInfo info;
    info.pid = 0;
    info.Init();
    info.units = units;
    info.min = minimum;
    info.max = maximum;
    info.defaultValue = defaultValue;
    info.numSteps = steps;
    return new FloatParam(&info);
}

} // namespace

char const* MediaTypeStrProc(XParam*, double value, intptr_t)
{
    static XString name;
    // The value is truncated to an int before matching, so 1.9 names the 700 MB CD and 3 falls to
    // the DVD default.
    switch (static_cast<int>(value)) {
    case XDiskImage::kMediaCD80Min: name = "CD (700 MB/80 min)"; break;
    case XDiskImage::kMediaCD74Min: name = "CD (650 MB/74 min)"; break;
    default: name = "DVD (4.7 GB)"; break;
    }
    return name.CStr();
}

XBackupMediaSelectDialog::XBackupMediaSelectDialog(double selectedBytes)
    : XQOKCancelDialog("Burn Options", "", nullptr, gBackupMediaSelectTemplateFileName, nullptr, "OK", "Cancel"),
      m_SelectedBytes(selectedBytes)
{
}

XBackupMediaSelectDialog::~XBackupMediaSelectDialog() = default;

void XBackupMediaSelectDialog::InitDialog()
{
    XQOKCancelDialog::InitDialog();
    // Each parameter is made only once, so every later dialog reuses it and opens on the last
    // value. The medium's range of 1 to 3 defaults to 3, which names the DVD; verify defaults to
    // off.
    if (sMediaType == nullptr) {
        sMediaType = makeParam(kUnitsWhole, 1.0, 3.0, 3.0, 4);
        sMediaType->SetStrProc(MediaTypeStrProc, 0);
    }
    if (sVerify == nullptr)
        sVerify = makeParam(kUnitsOnOff, 0.0, 1.0, 0.0, 1);

    if (auto* popup = dynamic_cast<XPopupMenu*>(FindChild("typeSelectPopup", true)))
        popup->SetParam(sMediaType);
    if (auto* verify = dynamic_cast<XButton*>(FindChild("verifyCheckbox", true)))
        verify->SetParam(sVerify);
    if (auto* prompt = dynamic_cast<XText*>(FindChild("prompt", true))) {
        XString text;
        text.Format("Select the type of media you wish to use for burning...\r\n(You have selected %s to burn)",
                    XGetFriendlyBytesString(m_SelectedBytes, 0).CStr());
        prompt->SetLabel(text.CStr(), 0);
    }
}

XDiskImage::MediaType XBackupMediaSelectDialog::GetSelectedMedia() const
{
    return sMediaType != nullptr ? static_cast<XDiskImage::MediaType>(static_cast<int>(sMediaType->GetValue()))
                                 : XDiskImage::kMediaDVD;
}

void XBackupMediaSelectDialog::ForgetChoices()
{
    delete sMediaType;
    sMediaType = nullptr;
    delete sVerify;
    sVerify = nullptr;
}

bool XBackupMediaSelectDialog::ShouldVerifyMedia() const
{
    // Any value above 0 counts as on, and the answer is true while no dialog has made the
    // parameter.
    return sVerify == nullptr || sVerify->GetValue() > 0.0;
}
