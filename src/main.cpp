#include "ui/startup.h"

int main(int argc, char** argv) {
    return ornivex::app::RunOrnivex(argc, argv);
}
