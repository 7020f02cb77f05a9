/*
 * Passes the arguments to RunProgram and returns its exit status.
 */
#include "app/application.h"

int main(int argc, char** argv) {
  return radoz::RunProgram(argc, argv);
}
