// The Toledo decoder: any packet sequence with any settings gives at most two readings with
// finite weights, and a candidate reading is always a stable reading that converted.
#include "fuzz_modelos.h"
#include "weighing/decodificador_toledo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::executar<weighing::DecodificadorToledo>(data, size);
}
