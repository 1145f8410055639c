/* The terminal's EEPROM library as far as the tool probes it: the function exists and
 * reports success without reading anything. */
#include <stdint.h>

int32_t E2pRead(int32_t arg0, int32_t arg1, int32_t arg2, int32_t arg3);

int32_t E2pRead(int32_t arg0, int32_t arg1, int32_t arg2, int32_t arg3) {
  (void)arg0;
  (void)arg1;
  (void)arg2;
  (void)arg3;
  return 0;
}
