// The program's entry (src/app/ombrax.cpp).
#include "app/ombrax.h"

int main(int argc, char** argv) { return sv::app::runOmbrax(argc, argv); }
