// ORVPanel: the framework's control panel for the ORV FireWire card.

#include "apps/orvpanel/ORVPanelApp.h"
#include "apps/orvpanel/PanelInstance.h"
#include "gui/views/XGuiLoop.h"

int main(int argc, char* argv[])
{
    return XGuiMain(
        argc, argv, []() -> juce::JUCEApplicationBase* { return new ORVPanelApp; }, &PanelInstance::TakeOrHandOver);
}
