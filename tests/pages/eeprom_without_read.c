/* An EEPROM library that lacks the read function the probe looks for. */
#include <stdint.h>

int32_t E2pWrite(int32_t arg0, int32_t arg1, int32_t arg2, int32_t arg3);

int32_t E2pWrite(int32_t arg0, int32_t arg1, int32_t arg2, int32_t arg3) {
  return arg0 + arg1 + arg2 + arg3;
}
