// Entry point of the tool.
#include "app/entry.h"
#include "app/run.h"

int main(int argc, char** argv) { return app::RunProcess(argc, argv, app::RunSequence); }
