// tvl_cpl: the ORV card control panel.

#include "TVL_CPLApp.h"

namespace {
CTVL_CPLApp theApp;
}

int main(int argc, char** argv)
{
    return AfxWinMain(theApp, argc, argv);
}
