/* A library with a function of its own that calls into the C library it depends on. */
#include <stdint.h>
#include <unistd.h>

int32_t OwnFunction(void);

int32_t OwnFunction(void) { return getpid() > 0 ? 1 : 0; }
