/* An EEPROM library that counts the reads and keeps the last arguments, for the tests of the
 * probe. The test holds the library loaded itself, so the counts outlive the probe's unload. */
#include <stdint.h>

int32_t e2pReadCalls;
int32_t e2pReadArgs[4];

int32_t E2pRead(int32_t arg0, int32_t arg1, int32_t arg2, int32_t arg3);

int32_t E2pRead(int32_t arg0, int32_t arg1, int32_t arg2, int32_t arg3) {
  ++e2pReadCalls;
  e2pReadArgs[0] = arg0;
  e2pReadArgs[1] = arg1;
  e2pReadArgs[2] = arg2;
  e2pReadArgs[3] = arg3;
  return 0;
}
