/*
 * Runs the generator's parameter preparation on four field texts and turns its outcome, a thrown
 * Exception included, into plain data that a fuzz target can compare.
 */
#include "prepared_run.h"

#include "base/failure.h"
#include "graph/waveform.h"

namespace radoz::fuzz {

Prepared Prepare(const FieldTexts& texts) {
  Prepared prepared;
  try {
    if (const std::optional<WaveformRun> run =
            PrepareRun(ParameterTexts{texts.perioda, texts.res, texts.min, texts.max})) {
      prepared.values = PreparedValues{run->peak, run->n, run->start, run->dilek, run->inkrement};
    }
  } catch (const Exception& e) {
    prepared.kind = e.ClassName();
    prepared.message = e.Message();
  }
  return prepared;
}

}  // namespace radoz::fuzz
