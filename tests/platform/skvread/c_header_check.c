/* The driver's header as a C program sees it: every operation is declared and callable. */
#include <stddef.h>

#include "platform/skvread/skvread.h"

int SkvreadCHeaderCheck(void);

/* Calls every operation with what it must refuse and counts the answers that are not the
 * argument error; the scanner operations without arguments are called in their order. */
int SkvreadCHeaderCheck(void) {
  int32_t (*const load)(SKVAllOptions*, const char16_t*) = SKVLoadConfigFileEx;
  int32_t (*const save)(const SKVAllOptions*, const char16_t*) = SKVSaveConfigFileEx;
  int32_t (*const available)(SKVAllOptions*, SKVAvailableValueLists*, uint32_t) =
      SKVGetAvailableOptions;
  int32_t (*const getMode)(uint32_t*) = SKVGetDecodeLearningMode;
  int32_t (*const getKey)(uint32_t*) = SKVGetScanningKey;
  int32_t (*const info)(SKVScannerInfo*) = SKVGetScannerInfo;
  int32_t (*const setAll)(const SKVAllOptions*) = SKVSetAllOptions;
  int32_t (*const setMode)(uint32_t) = SKVSetDecodeLearningMode;
  int32_t (*const setKey)(uint32_t) = SKVSetScanningKey;
  int32_t (*const openScanner)(uint32_t, uint32_t) = SKVOpen;
  int32_t (*const calibrate)(void) = SKVSaveCalibration;
  int32_t (*const writeLog)(void) = SKVSaveLogFile;
  int32_t (*const closeScanner)(void) = SKVClose;
  int wrong = 0;
  wrong += load(NULL, NULL) != SKV_ERROR_ARGUMENT;
  wrong += save(NULL, NULL) != SKV_ERROR_ARGUMENT;
  wrong += available(NULL, NULL, 0) != SKV_ERROR_ARGUMENT;
  wrong += getMode(NULL) != SKV_ERROR_ARGUMENT;
  wrong += getKey(NULL) != SKV_ERROR_ARGUMENT;
  wrong += info(NULL) != SKV_ERROR_ARGUMENT;
  wrong += setAll(NULL) != SKV_ERROR_ARGUMENT;
  wrong += setMode(0) != SKV_OK;
  wrong += setKey(1) != SKV_OK;
  wrong += calibrate() != SKV_ERROR_NOT_OPEN;
  wrong += openScanner(0, 0) != SKV_OK;
  wrong += writeLog() != SKV_OK;
  wrong += closeScanner() != SKV_OK;
  return wrong;
}
