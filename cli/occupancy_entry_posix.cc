// The entry point of nolvar-occupancy on POSIX systems.
#include "cli/interrupt.h"
#include "cli/occupancy_main.h"

int main(int argc, char** argv) {
  nolvar::EndCleanlyWhenStopped();
  return nolvar::RunOccupancyGuarded(argc, argv);
}
