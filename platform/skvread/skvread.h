/* The scanner driver library's C interface.
 *
 * Every operation returns a signed 32-bit result, 0 for success. Records are passed by pointer as
 * they lie in memory, little-endian, with the sizes below; their layouts are the driver's records.
 * File names are NUL-terminated UTF-16: a null pointer names the settings file, an empty text the
 * driver's defaults, anything else a file inside the driver's state directory. */
#ifndef SKVREAD_H
#define SKVREAD_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#define SKV_ALL_OPTIONS_SIZE 252
#define SKV_AVAILABLE_VALUE_LISTS_SIZE 0xB60
#define SKV_SCANNER_INFO_SIZE 768
/* Entries and bits 0 .. SKV_SYMBOLOGY_COUNT - 1 of the options belong to symbologies. */
#define SKV_SYMBOLOGY_COUNT 17

/* Results of our own that the library reports. */
#define SKV_OK 0
#define SKV_LOADED_DEFAULTS (-63738)        /* settings file missing: the defaults were loaded */
#define SKV_LEARNING_NOT_SUPPORTED (-63728) /* decode learning: the operation did its work */
#define SKV_ERROR_FILE (-1)                 /* a file could not be read, parsed or written */
#define SKV_ERROR_ARGUMENT (-2)             /* a null record or a refused file name */
#define SKV_ERROR_NOT_OPEN (-3)             /* the scanner is not open */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SKVAllOptions SKVAllOptions;                   /* SKV_ALL_OPTIONS_SIZE bytes */
typedef struct SKVAvailableValueLists SKVAvailableValueLists; /* SKV_AVAILABLE_VALUE_LISTS_SIZE */
typedef struct SKVScannerInfo SKVScannerInfo;                 /* SKV_SCANNER_INFO_SIZE bytes */

int32_t SKVLoadConfigFileEx(SKVAllOptions* options, const char16_t* fileName);
int32_t SKVGetDecodeLearningMode(uint32_t* mode);
int32_t SKVGetAvailableOptions(SKVAllOptions* available, SKVAvailableValueLists* lists,
                               uint32_t reserved);
int32_t SKVSaveConfigFileEx(const SKVAllOptions* options, const char16_t* fileName);
int32_t SKVSetDecodeLearningMode(uint32_t mode);
int32_t SKVSetAllOptions(const SKVAllOptions* options);
int32_t SKVGetScanningKey(uint32_t* key);
int32_t SKVSetScanningKey(uint32_t key);
int32_t SKVOpen(uint32_t reserved1, uint32_t reserved2);
int32_t SKVSaveCalibration(void);
int32_t SKVSaveLogFile(void);
int32_t SKVClose(void);
int32_t SKVGetScannerInfo(SKVScannerInfo* info);

#ifdef __cplusplus
}
#endif

#endif
