#include "Resource.h"

#include "platform/mfc/Dialog.h"

#include <cmath>
#include <mutex>

namespace {

constexpr DWORD kChildForm = WS_CHILD;
constexpr DWORD kSsBitmap = 0x0000000Eu;

// The panel's icon: a blue disc with a white ring, drawn at start-up.
std::vector<uint32_t> PanelIcon(int size)
{
    std::vector<uint32_t> argb(static_cast<size_t>(size * size), 0);
    const double centre = (size - 1) / 2.0, outer = size / 2.0 - 0.5;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double d = std::hypot(x - centre, y - centre);
            uint32_t pixel = 0;
            if (d <= outer)
                pixel = 0xFF1C5FAAu;
            if (d <= outer * 0.72 && d >= outer * 0.45)
                pixel = 0xFFFFFFFFu;
            argb[static_cast<size_t>(y * size + x)] = pixel;
        }
    return argb;
}

void Register()
{
    using winuser::MenuTemplateItem;
    winuser::RegisterStringResource(
        IDR_MAINFRAME, "ORV Card Control Panel\n\nOB-TK/RZ Control Panel\n\n\nOB-TK/RZ.Document\n"
                       "OB-TK/RZ Document");
    winuser::RegisterStringResource(IDS_PANEL_TITLE, "ORV Card Control Panel");
    winuser::RegisterStringResource(IDS_SETTINGS, "Settings");
    winuser::RegisterStringResource(ID_TRAY_HIDE, "Hide the control panel.\nHide");

    winuser::RegisterMenuResource(
        IDR_MAINFRAME,
        {MenuTemplateItem{"&Tools", 0,
                          {MenuTemplateItem{"&Update Firmware on Card...", ID_UPDATE_FIRMWARE, {}},
                           MenuTemplateItem{"&Reset Alll Cards...", ID_RESET_ALL_CARDS, {}}}},
         MenuTemplateItem{"&Help", 0, {MenuTemplateItem{"&About ORV Card...", 57664, {}}}}});
    winuser::RegisterMenuResource(
        IDR_TRAYMENU, {MenuTemplateItem{"Tray", 0,
                                        {MenuTemplateItem{"&Open", ID_TRAY_OPEN, {}},
                                         MenuTemplateItem{"&Quit", ID_TRAY_QUIT, {}}}}});
    winuser::RegisterIconResource(IDR_MAINFRAME, 32, 32, PanelIcon(32));

    AfxDialogTemplate about;
    about.caption = "About ORV Card Control Panel";
    about.cx = 187;
    about.cy = 68;
    about.controls.push_back(AfxDialogControl{"Static", "", -1, 0, 0, 187, 68,
                                              WS_CHILD | WS_VISIBLE | kSsBitmap});
    AfxRegisterDialogTemplate(IDD_ABOUTBOX, about);

    AfxDialogTemplate form;
    form.cx = 367;
    form.cy = 231;
    form.style = kChildForm;
    AfxRegisterDialogTemplate(IDD_PANEL_FORM, form);
    AfxRegisterDialogTemplate(IDD_SETTINGS_PAGE, form);
}

}  // namespace

void RegisterPanelResources()
{
    static std::once_flag once;
    std::call_once(once, Register);
}
