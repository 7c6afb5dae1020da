#include "TVL_CPLApp.h"

// Writing firmware into a card goes through the firmware-download library, whose client
// is not part of the panel yet; until then the command does nothing.
void CTVL_CPLApp::OnUpdateFirmware() {}
