#include "prepared_run.h"

#include "base/failure.h"
#include "graph/waveform.h"

namespace radoz::fuzz {

namespace {

struct Texts final : ParameterSource {
  explicit Texts(const FieldTexts& texts) : m_texts(texts) {}
  [[nodiscard]] std::string Text(Field field) const override {
    switch (field) {
      case Field::Perioda:
        return m_texts.perioda;
      case Field::Res:
        return m_texts.res;
      case Field::Min:
        return m_texts.min;
      case Field::Max:
        return m_texts.max;
    }
    return {};
  }
  const FieldTexts& m_texts;
};

}  // namespace

Prepared Prepare(const FieldTexts& texts) {
  Prepared prepared;
  try {
    if (const std::optional<WaveformRun> run = PrepareRun(Texts(texts))) {
      prepared.values = PreparedValues{run->peak, run->n, run->start, run->dilek, run->inkrement};
    }
  } catch (const Exception& e) {
    prepared.kind = e.ClassName();
    prepared.message = e.Message();
  }
  return prepared;
}

}  // namespace radoz::fuzz
