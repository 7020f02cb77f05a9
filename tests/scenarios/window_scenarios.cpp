/*
 * Builds a table of window scenarios, where each row pairs the steps of a session with the log
 * entries expected after each step, and states the settings file and window size expected at the
 * end. Small builders make the steps and the pieces of log, so that the order of entries in a
 * start, a resize, a draw or a press is written down once and shared by the rows. Expected sizes
 * come from the Desk passed in, which lets the same rows fit screens of different extents. The
 * functions after the table go the other way: they take a log or a row and recover the last chart
 * size, stored size or point count, the field texts, or the settings file that the logged writes
 * leave. Both halves depend on the same entry wording, so a changed prefix or separator has to
 * change in the builders and the readers together.
 */
#include "tests/scenarios/window_scenarios.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "ui/layout.h"

namespace radoz::scenario {

namespace {

// The pieces are appended in the order given, and that order is the expected order of events. An
// empty piece adds nothing. It also joins the lines of a settings file, as the rows do with
// kFirstStartFile and the keys a press adds.
Log Join(std::initializer_list<Log> pieces) {
  Log all;
  for (const Log& piece : pieces) {
    all.insert(all.end(), piece.begin(), piece.end());
  }
  return all;
}

// The section header always comes first, so Ini({}) gives just "[Param]", which some rows use as
// the head of a longer Join.
Lines Ini(std::initializer_list<std::string> lines) {
  Lines file{"[Param]"};
  file.insert(file.end(), lines.begin(), lines.end());
  return file;
}

// Serves both for lines of the file and for log entries: Key("Width", 500) gives "Width=500", and
// Key("write Width", 500) gives "write Width=500".
std::string Key(const char* key, int value) {
  return std::string(key) + "=" + std::to_string(value);
}

// ---- Steps ----

Step Start() {
  return {Kind::Start};
}
Step Show() {
  return {Kind::Show};
}
Step Type(Field field, std::string text) {
  return {Kind::Type, field, std::move(text)};
}
Step Press() {
  return {Kind::Press};
}
Step Drag(int width, int height) {
  // A Step is filled by position, so the field and the text need placeholders before the size can
  // be given. Here edtPerioda carries no meaning; the same holds for the other steps that take a
  // size, a key or lines.
  return {Kind::Drag, Field::edtPerioda, {}, {width, height}};
}
Step Minimise() {
  return {Kind::Minimise};
}
Step Maximise() {
  return {Kind::Maximise};
}
Step Restore() {
  return {Kind::Restore};
}
Step Close() {
  return {Kind::Close};
}
Step Unwritable() {
  return {Kind::Unwritable};
}
Step ReadOnly() {
  return {Kind::ReadOnly};
}
Step FailWritesOf(std::string key) {
  // The key travels in the member that holds the typed text for a Type step.
  return {Kind::FailWritesOf, Field::edtPerioda, std::move(key)};
}
// Arms a drag for later. The stage with this step expects an empty log; the resize entries belong
// to the later stage that opens the box, after that box's own entry.
Step DragWhileTheNextBoxIsOpen(int width, int height) {
  return {Kind::DragWhileTheNextBoxIsOpen, Field::edtPerioda, {}, {width, height}};
}
Step ImposedDrag(int width, int height) {
  return {Kind::ImposedDrag, Field::edtPerioda, {}, {width, height}};
}
Step ImposedDragWhileTheNextBoxIsOpen(int width, int height) {
  return {Kind::ImposedDragWhileTheNextBoxIsOpen, Field::edtPerioda, {}, {width, height}};
}
Step Posted() {
  return {Kind::Posted};
}
Step EditFile(Lines lines) {
  return {Kind::EditFile, Field::edtPerioda, {}, {}, std::move(lines)};
}

// ---- Pieces of the logs ----

const std::string kWriteFailure = "Unable to write to {path}.";

// Each key is read and its field filled before the next key is read. The entries of the form
// "edtPerioda=2" are also what FieldsAfter looks for, so their names must match those that NameOf
// returns. The log has its own "open" and "close", which sit inside the outer pair that Create
// adds.
Log GetParam(const std::string& perioda, const std::string& res, const std::string& min,
             const std::string& max) {
  return {"open",          "read Period", "edtPerioda=" + perioda, "read Resolution",
          "edtRes=" + res, "read Min",    "edtMin=" + min,         "read Max",
          "edtMax=" + max, "close"};
}
// The texts expected where the file stores no parameters. Two periods of 100 steps make 2 * 100 +
// 1 = 201 points, the count that recurs through the rows.
const Log kDefaults = GetParam("2", "100", "1", "2");
const Log kReadSize{"read Width", "read Height"};

Log Apply(Size size) {
  return {"apply " + Text(size)};
}

// The chart gets what the margins leave, and zero where they leave less than nothing. The literal
// entry "fit 389x323" for a 640 x 420 window, further down, pins the margins at 251 and 97; a 200
// x 90 window therefore gives 0x0.
Size ChartFor(Size outer) {
  return {std::max(0, outer.width - kChartWidthMargin),
          std::max(0, outer.height - kChartHeightMargin)};
}

// One FormResize that fits the chart and stores `outer`.
Log Resize(Size outer) {
  // The fit stands before the writes because the chart is fitted even if storing fails. Width
  // comes directly before Height, and LastStoredSize relies on the two being neighbours.
  return {"fit " + Text(ChartFor(outer)), "open", Key("write Width", outer.width),
          Key("write Height", outer.height), "close"};
}

// A draw that fails is also written Draw(0), since it leaves an empty chart. What tells it from a
// run with no points is the box that follows it.
Log Draw(std::size_t points) {
  return {"busy", "idle, " + std::to_string(points) + " points"};
}

// The count is that of the points on the chart while the box is open, so a box after a failed draw
// has 0 and a box after a failed write keeps the count just drawn.
Log Box(const std::string& text, std::size_t points) {
  return {BoxEntry(text, points)};
}

// One FormResize whose first write fails, and its box.
Log ResizeFailing(Size outer, std::size_t points) {
  // The refused write is logged all the same, and Height is not tried after it. ApplyWrites
  // recognises the failure by the box right after "close" and drops that last write.
  return Join({{"fit " + Text(ChartFor(outer)), "open", Key("write Width", outer.width), "close"},
               Box(kWriteFailure, points)});
}

// Keys missing from the file are appended in this order, which is why the expected files list
// Period, Resolution, Min and Max after the size.
Log SetParam(const std::string& perioda, const std::string& res, const std::string& min,
             const std::string& max) {
  return {"open",
          "write Period=" + perioda,
          "write Resolution=" + res,
          "write Min=" + min,
          "write Max=" + max,
          "close"};
}

// The window's size as FormCreate applies `stored` on `desk`: each dimension in turn, each
// change fitting and storing at once (through `resize`).
void ApplyStored(const Desk& desk, Size stored, Log& log, Log (*resize)(Size, std::size_t)) {
  // Follows the window through both changes, since the second request and the test for a change
  // depend on the size the first one left.
  Size now = desk.made;
  const auto apply = [&](Size request) {
    // The handlers hold the size within the free area before they apply it.
    const Size held = desk.Held(request);
    // The request is logged even when it changes nothing; only the fit and the writes depend on a
    // real change.
    const Log asked = Apply(held);
    log.insert(log.end(), asked.begin(), asked.end());
    // A dimension equal to the current one causes no FormResize, so nothing is fitted or written
    // for it. The same happens when a request outside the limits is held back to the size the
    // window already has.
    if (held != now) {
      // Zero points, because the sizes are applied before the first draw and a box shown here has
      // an empty chart behind it.
      const Log fitted = resize(held, 0);
      log.insert(log.end(), fitted.begin(), fitted.end());
      now = held;
    }
  };
  // With a stored 500 x 400 and a window made at 640 x 480, this asks for 500x480 and the next
  // line for 500x400. The intermediate size is fitted and stored too, so its entries have to
  // appear.
  apply({stored.width, now.height});
  // Uses now.width and not the stored width: a stored 5000 that was held at 1920 is asked for as
  // 1920 the second time.
  apply({now.width, stored.height});
}

// A size the user dragged the frame to: where the windowing system lets the window have more
// than the free area, the handlers hold it back (an apply) before FormResize stores it.
Log HeldBack(const Desk& desk, Size dragged) {
  // On a desk where the system's limits reach further than the free area, a drag to 2040 on a 1920
  // wide screen arrives as 2040, and an apply of 1920 precedes the resize. Where SystemHeld
  // already gives the held size, the handlers have nothing to correct and the apply is absent.
  const Size held = desk.Held(dragged);
  if (desk.SystemHeld(dragged) == held) {
    return Resize(held);
  }
  return Join({Apply(held), Resize(held)});
}

// Gives Resize the signature that Create and ApplyStored take, so that it can be exchanged for
// ResizeFailing. The count goes unused because a resize that stores shows no box.
Log StoringResize(Size outer, std::size_t /*points*/) {
  return Resize(outer);
}

// FormCreate with a stored size that converts: the fields, the size, the draw. Each change of
// the size goes through `resize`: stored, or (ResizeFailing) a box where its writes fail.
Log Create(const Desk& desk, const Log& params, Size stored, std::size_t points,
           Log (*resize)(Size, std::size_t) = StoringResize) {
  // Both size keys are read before either dimension is applied, so a bad height can still stop a
  // good width; CreateBadSize describes that case.
  Log log = Join({{"open"}, params, kReadSize});
  ApplyStored(desk, stored, log, resize);
  // The draw comes after the sizes, and the last "close" pairs with the first "open" of the log.
  // The opens and closes of the parameter read and of each resize are nested between them.
  return Join({log, Draw(points), {"close"}});
}

// FormCreate with a stored size whose width (or, `atHeight`, height) is the text `text`, no
// integer: the fields filled, nothing applied, nothing drawn.
Log CreateBadSize(const Log& params, bool atHeight, const std::string& text) {
  // A bad width ends the reading at once, so "read Height" appears only when the width converted.
  // The box comes after "close", with 0 points because nothing has been drawn yet.
  return Join({{"open"},
               params,
               atHeight ? kReadSize : Log{"read Width"},
               {"close"},
               Box("'" + text + "' is not a valid integer value.", 0)});
}

// A first start stores the size alone. The parameters enter the file with the first successful
// press, which is why rows that press append them to these lines.
const Lines kFirstStartFile = Ini({"Width=500", "Height=400"});

}  // namespace

// A largest size of 0 x 0 means that the system sets no limit of its own here, and the free area
// bounds the window instead. Otherwise largest must be at least smallest in both dimensions, as
// std::clamp requires.
Size Desk::SystemHeld(Size size) const {
  if (largest == Size{}) {
    return Held(size);
  }
  return {std::clamp(size.width, smallest.width, largest.width),
          std::clamp(size.height, smallest.height, largest.height)};
}

// The inner std::max keeps the upper bound from falling below the lower one, which std::clamp does
// not allow. With a smallest width of 160 on a screen of 100, both bounds become 160 and the
// smallest size wins.
Size Desk::Held(Size size) const {
  return {std::clamp(size.width, smallest.width, std::max(smallest.width, screen.width)),
          std::clamp(size.height, smallest.height, std::max(smallest.height, screen.height))};
}

// A row is filled by position: name, file before the first step (nullopt for no file), stages,
// file expected at the end, window size expected at the end, then up to two texts, about Qt and
// about Windows in that order. Each stage holds a step and the exact log expected from it, where
// {} means that no entry may appear.
std::vector<Scenario> Scenarios(const Desk& desk) {
  // Shared by the rows that start without a file: the size falls back to 500 x 400 and the default
  // fields give 201 points.
  const Log firstStart = Create(desk, kDefaults, {500, 400}, 201);
  // Goes with the two rows that make the writes of a single key fail, those of Min and of Height.
  const char* const kOneKey = "Windows refuses every write to a file, not one key's";
  const Size made = desk.made;

  std::vector<Scenario> rows;

  // ---- The start, from the settings file as it stands ----

  // Both dimensions change, each runs FormResize; nothing is written at close.
  rows.push_back({"FirstStartWithoutAFile",
                  std::nullopt,
                  {{Start(), firstStart}, {Show(), {}}, {Close(), {}}},
                  kFirstStartFile,
                  {500, 400}});
  {
    // Seven periods of 50 steps give 7 * 50 + 1 = 351 points. The resizes do write, but they end
    // on the 600 and 450 already there, so the file comes out the same.
    const Lines file =
        Ini({"Period=7", "Resolution=50", "Min=-3", "Max=3", "Width=600", "Height=450"});
    rows.push_back(
        {"StoredParametersAndSize",
         file,
         {{Start(), Create(desk, GetParam("7", "50", "-3", "3"), {600, 450}, 351)}, {Show(), {}}},
         file,
         {600, 450}});
  }
  {
    // The text "$10" reaches the field unchanged and is not turned into 16. It has no part in the
    // count, which is 3 * 50 + 1 = 151.
    const Lines file =
        Ini({"Period=3", "Resolution=50", "Min=-4", "Max=$10", "Width=600", "Height=450"});
    rows.push_back(
        {"EverythingStored",
         file,
         {{Start(), Create(desk, GetParam("3", "50", "-4", "$10"), {600, 450}, 151)}, {Show(), {}}},
         file,
         {600, 450}});
  }
  // Blanks around a value are the file's and go; the prefixes are the conversion's; the size
  // is stored back in plain decimal.
  rows.push_back({"HexadecimalSize",
                  Ini({"Width= $258", "Height=0x190 "}),
                  {{Start(), Create(desk, kDefaults, {600, 400}, 201)}, {Show(), {}}},
                  Ini({"Width=600", "Height=400"}),
                  {600, 400}});
  {
    // The Width=1 under [Other] must be neither read nor overwritten. It stands before the real
    // key, so a search that ignored sections would find it first.
    const Lines file{"; mine", "[Other]", "Width=1", "[Param]", "Width=510", "Height=410"};
    rows.push_back({"OtherSectionsAndCommentsStay",
                    file,
                    {{Start(), Create(desk, kDefaults, {510, 410}, 201)}, {Show(), {}}},
                    file,
                    {510, 410}});
  }
  {
    // The width is still asked for, but without a fit or a write. The height's resize then stores
    // both keys, the width with the value it already had.
    const Lines file = Ini({Key("Width", made.width), "Height=300"});
    rows.push_back({"ADimensionEqualToTheCurrentOneRunsNoResize",
                    file,
                    {{Start(), Create(desk, kDefaults, {made.width, 300}, 201)}, {Show(), {}}},
                    file,
                    {made.width, 300}});
  }
  // The chart keeps the layout's size until the first size change.
  {
    // Two apply entries and no resize at all: this start writes nothing.
    const Lines file = Ini({Key("Width", made.width), Key("Height", made.height)});
    rows.push_back({"BothDimensionsAsMadeRunNoResize",
                    file,
                    {{Start(), Create(desk, kDefaults, made, 201)}, {Show(), {}}},
                    file,
                    made});
  }
  // The windowing system holds the size; the chart has no room below the margins.
  rows.push_back({"ASizeBelowTheSmallestIsHeld",
                  Ini({"Width=-50", "Height=0"}),
                  {{Start(), Create(desk, kDefaults, {-50, 0}, 201)}},
                  Ini({Key("Width", desk.smallest.width), Key("Height", desk.smallest.height)}),
                  desk.smallest});
  rows.push_back({"ASizeJustBelowTheSmallestIsHeld",
                  Ini({"Width=50", "Height=-10"}),
                  {{Start(), Create(desk, kDefaults, {50, -10}, 201)}, {Show(), {}}},
                  Ini({Key("Width", desk.smallest.width), Key("Height", desk.smallest.height)}),
                  desk.smallest});
  // A stored size that the screen cannot hold opens a window within its free area, and that
  // is the size stored: a start again gives the same.
  {
    // The two dimensions may be held in opposite directions, the width down to the screen and the
    // height up to the smallest. A height of 96 is one less than the chart's margin of 97, so if
    // the window may be that low, the chart's height is 0.
    const Size held = desk.Held({5000, 96});
    rows.push_back({"ASizeBeyondTheScreenIsHeld",
                    Ini({"Width=5000", "Height=96"}),
                    {{Start(), Create(desk, kDefaults, {5000, 96}, 201)}},
                    Ini({Key("Width", held.width), Key("Height", held.height)}),
                    held,
                    nullptr,
                    nullptr});
  }
  {
    // The second start reads what the first one stored. Holding a size that is already within the
    // limits leaves it alone, so the second start must end at the same size with the file
    // unchanged.
    const Size held = desk.Held({99999, 99999});
    rows.push_back({"BothDimensionsBeyondTheScreenAndAStartAgain",
                    Ini({"Width=99999", "Height=99999"}),
                    {{Start(), Create(desk, kDefaults, {99999, 99999}, 201)},
                     {Show(), {}},
                     {Close(), {}},
                     {Start(), Create(desk, kDefaults, held, 201)},
                     {Show(), {}}},
                    Ini({Key("Width", held.width), Key("Height", held.height)}),
                    held,
                    nullptr,
                    nullptr});
  }
  // Covers both dimensions far out, a size that some screens can hold, and a height alone beyond
  // the screen. Desk::Held settles what is expected, so the loop needs no knowledge of the actual
  // screen.
  for (const Size asked : {Size{5000, 3000}, Size{1500, 900}, Size{600, 99999}}) {
    const Size held = desk.Held(asked);
    rows.push_back({"AStoredSizeOf" + Text(asked) + "AndAStartAgain",
                    Ini({Key("Width", asked.width), Key("Height", asked.height)}),
                    {{Start(), Create(desk, kDefaults, asked, 201)},
                     {Close(), {}},
                     {Start(), Create(desk, kDefaults, held, 201)},
                     {Show(), {}}},
                    Ini({Key("Width", held.width), Key("Height", held.height)}),
                    held,
                    nullptr,
                    nullptr});
  }
  {
    // The smallest step over the limit: on a screen 1920 wide it asks for 1921 and expects 1920.
    const Size asked{desk.screen.width + 1, 400};
    const Size held = desk.Held(asked);
    rows.push_back({"TheWidthOnePixelBeyondTheScreen",
                    Ini({Key("Width", asked.width), "Height=400"}),
                    {{Start(), Create(desk, kDefaults, asked, 201)}, {Show(), {}}},
                    Ini({Key("Width", held.width), Key("Height", held.height)}),
                    held,
                    nullptr,
                    nullptr});
  }
  {
    // The largest value of a signed 32-bit integer still converts, so this is a size to be held
    // and not a text to be refused. The expected size comes from comparisons alone, with no sum
    // that could overflow.
    const Size held = desk.Held({500, 2147483647});
    rows.push_back({"TheHeightAtTheLargestInteger",
                    Ini({"Width=500", "Height=2147483647"}),
                    {{Start(), Create(desk, kDefaults, {500, 2147483647}, 201)}, {Show(), {}}},
                    Ini({Key("Width", held.width), Key("Height", held.height)}),
                    held,
                    nullptr,
                    nullptr});
  }
  // A stored size that is no integer: the fields are filled, no dimension is applied,
  // nothing is drawn, the file keeps the bad text until the next size change stores both.
  {
    // Kept apart from the size keys so that the file before and the file after share these lines
    // and differ only in the size.
    const Lines params{"Period=7", "Resolution=50", "Min=-3", "Max=3"};
    const Log read = GetParam("7", "50", "-3", "3");
    // The drag shows the recovery: its resize replaces "wide" and 300 in place, so Width and
    // Height keep their position after the parameters.
    rows.push_back({"StoredWidthNoInteger",
                    Join({Ini({}), params, {"Width=wide", "Height=300"}}),
                    {{Start(), CreateBadSize(read, false, "wide")},
                     {Show(), {}},
                     {Drag(520, 410), Resize({520, 410})}},
                    Join({Ini({}), params, {"Width=520", "Height=410"}}),
                    {520, 410}});
    // An empty value counts as a text that fails to convert, not as a missing key, and the message
    // then quotes nothing between its quotes.
    rows.push_back({"StoredWidthEmpty",
                    Join({Ini({}), params, {"Width=", "Height=300"}}),
                    {{Start(), CreateBadSize(read, false, "")}, {Show(), {}}},
                    Join({Ini({}), params, {"Width=", "Height=300"}}),
                    made});
    // A valid width is not applied either when the height is bad.
    rows.push_back({"StoredHeightNoInteger",
                    Join({Ini({}), params, {"Width=600", "Height=12px"}}),
                    {{Start(), CreateBadSize(read, true, "12px")}, {Show(), {}}},
                    Join({Ini({}), params, {"Width=600", "Height=12px"}}),
                    made});
  }
  // The keys that are missing still get their defaults, so the fields show 7, 100, 1 and 2
  // although the start goes no further.
  rows.push_back(
      {"WidthNoIntegerWithOneParameterStored",
       Ini({"Period=7", "Width=abc", "Height=400"}),
       {{Start(), CreateBadSize(GetParam("7", "100", "1", "2"), false, "abc")}, {Show(), {}}},
       Ini({"Period=7", "Width=abc", "Height=400"}),
       made});
  // The counterpart of a first start: with no Width key the size falls back to 500, while "Width="
  // with nothing after it gives a box and leaves the window as made.
  rows.push_back({"WidthEmptyAlone",
                  Ini({"Width="}),
                  {{Start(), CreateBadSize(kDefaults, false, "")}, {Show(), {}}},
                  Ini({"Width="}),
                  made});
  // Blanks are dropped around a value but not within it, so "4 00" does not become 400. The valid
  // 600 is left unapplied as well.
  rows.push_back({"HeightWithABlankInside",
                  Ini({"Width=600", "Height=4 00"}),
                  {{Start(), CreateBadSize(kDefaults, true, "4 00")}, {Show(), {}}},
                  Ini({"Width=600", "Height=4 00"}),
                  made});
  // The draw at the start comes after the size has been applied and stored.
  {
    // The size converts and is stored, so the file stays the same through rewriting. The bad "dva"
    // is met only when the draw converts the fields.
    const Lines file = Ini({"Width=520", "Height=380", "Period=dva"});
    // Spelled out where other rows call Create, to show the failed draw: an empty chart, the outer
    // "close", and the box after it.
    Log log = Join({{"open"}, GetParam("dva", "100", "1", "2"), kReadSize});
    ApplyStored(desk, {520, 380}, log, StoringResize);
    rows.push_back(
        {"DrawFailsAtStart",
         file,
         {{Start(), Join({log, Draw(0), {"close"}, Box("'dva' is not a valid integer value.", 0)})},
          {Show(), {}}},
         file,
         {520, 380}});
  }
  // Each FormResize ends at its first write, with its own box; FormCreate goes on, and the
  // chart is drawn. A press draws first, then shows the write failure.
  rows.push_back(
      {"UnwritableAtStart",
       std::nullopt,
       {{Unwritable(), {}},
        {Start(), Create(desk, kDefaults, {500, 400}, 201, ResizeFailing)},
        {Show(), {}},
        {Type(Field::edtPerioda, "3"), {}},
        {Press(), Join({Draw(301), {"open", "write Period=3", "close"}, Box(kWriteFailure, 301)})}},
       {},
       {500, 400}});
  {
    // A read-only file can still be read, so the fields come from it and the draw makes 5 * 100 +
    // 1 = 501 points. Both dimensions differ from the made size, so two resizes fail, each with
    // its own box.
    const Lines file = Ini({"Period=5", "Width=500", "Height=400"});
    rows.push_back(
        {"ReadOnlyAtStart",
         file,
         {{ReadOnly(), {}},
          {Start(), Create(desk, GetParam("5", "100", "1", "2"), {500, 400}, 501, ResizeFailing)},
          {Show(), {}}},
         file,
         {500, 400}});
  }
  {
    // The width matches the made size and causes no resize, which leaves one failing write and one
    // box in place of two.
    const Lines file = Ini({"Period=5", Key("Width", made.width), "Height=400"});
    rows.push_back({"ReadOnlyWithTheWidthAsMade",
                    file,
                    {{ReadOnly(), {}},
                     {Start(), Create(desk, GetParam("5", "100", "1", "2"), {made.width, 400}, 501,
                                      ResizeFailing)},
                     {Show(), {}}},
                    file,
                    {made.width, 400}});
  }

  // ---- "Vykresli", with what the user typed ----

  rows.push_back({"PressDraws",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Type(Field::edtPerioda, "3"), {}},
                   {Press(), Join({Draw(301), SetParam("3", "100", "1", "2")})}},
                  Join({kFirstStartFile, {"Period=3", "Resolution=100", "Min=1", "Max=2"}}),
                  {500, 400}});
  // Accepted texts are stored exactly as typed, each taken just before its write.
  rows.push_back({"PressStoresTheFieldsAsTyped",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Type(Field::edtPerioda, "+03"), {}},
                   {Type(Field::edtRes, "$10"), {}},
                   {Press(), Join({Draw(49), SetParam("+03", "$10", "1", "2")})}},
                  Join({kFirstStartFile, {"Period=+03", "Resolution=$10", "Min=1", "Max=2"}}),
                  {500, 400}});
  rows.push_back({"PressStoresBlanksAndPrefixesAsTyped",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Type(Field::edtPerioda, "+03"), {}},
                   {Type(Field::edtMin, " -1"), {}},
                   {Type(Field::edtMax, "$A"), {}},
                   {Press(), Join({Draw(301), SetParam("+03", "100", " -1", "$A")})}},
                  Join({kFirstStartFile, {"Period=+03", "Resolution=100", "Min= -1", "Max=$A"}}),
                  {500, 400}});
  // Two presses, and the next start reads the fields back unchanged.
  rows.push_back({"PressTwiceThenStartAgain",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Type(Field::edtPerioda, "3"), {}},
                   {Press(), Join({Draw(301), SetParam("3", "100", "1", "2")})},
                   {Type(Field::edtPerioda, "+03"), {}},
                   {Type(Field::edtRes, "$10"), {}},
                   {Press(), Join({Draw(49), SetParam("+03", "$10", "1", "2")})},
                   {Close(), {}},
                   {Start(), Create(desk, GetParam("+03", "$10", "1", "2"), {500, 400}, 49)}},
                  Join({kFirstStartFile, {"Period=+03", "Resolution=$10", "Min=1", "Max=2"}}),
                  {500, 400}});
  // A run of no points is a draw that succeeds.
  rows.push_back({"PressWithANegativeCountStoresTheFields",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Type(Field::edtRes, "-100"), {}},
                   {Press(), Join({Draw(0), SetParam("2", "-100", "1", "2")})}},
                  Join({kFirstStartFile, {"Period=2", "Resolution=-100", "Min=1", "Max=2"}}),
                  {500, 400}});
  // A press whose draw fails: the box, an empty chart, nothing stored, the fields as typed.
  struct Failing {
    // Holds just what differs between these rows. The start, the empty chart, the unchanged file
    // and the final size are common to them and filled in by the loop below.
    const char* name;
    std::vector<std::pair<Field, const char*>> typed;
    const char* message;
  };
  // The text "100 " shows that a typed field does not get its trailing blank removed, unlike a
  // value in the file. The two rows with zero periods differ in the span: from 1 to 2 it is 1, and
  // 1 / 0 is a division by zero; from 2 to 2 it is 0, and 0 / 0 is an invalid operation.
  const Failing failing[] = {
      {"PressWithAFieldThatIsNoInteger",
       {{Field::edtRes, "sto"}},
       "'sto' is not a valid integer value."},
      {"PressWithAnotherFieldThatIsNoInteger",
       {{Field::edtRes, "x"}},
       "'x' is not a valid integer value."},
      {"PressWithABlankAfterTheDigits",
       {{Field::edtRes, "100 "}},
       "'100 ' is not a valid integer value."},
      {"PressWithZeroResolution", {{Field::edtRes, "0"}}, "Floating point division by zero."},
      {"PressWithZeroPeriods", {{Field::edtPerioda, "0"}}, "Floating point division by zero."},
      {"PressWithZeroPeriodsAndTheMinimumAtTheMaximum",
       {{Field::edtPerioda, "0"}, {Field::edtMin, "2"}},
       "Invalid floating point operation."},
      // The resolution is read first: its zero is reported before the others' texts.
      {"PressWithZeroResolutionBeforeBadTexts",
       {{Field::edtPerioda, "p"}, {Field::edtRes, "0"}, {Field::edtMin, "m"}, {Field::edtMax, "M"}},
       "Floating point division by zero."},
  };
  for (const Failing& row : failing) {
    // Each row starts a session of its own, so no typed text carries over from one row to the
    // next.
    std::vector<Stage> stages{{Start(), firstStart}};
    for (const auto& [field, text] : row.typed) {
      stages.push_back({Type(field, text), {}});
    }
    // There is no "open" after the draw: a press stores the fields only once the draw has
    // succeeded, so the file keeps the lines of the first start.
    stages.push_back({Press(), Join({Draw(0), Box(row.message, 0)})});
    rows.push_back({row.name, std::nullopt, stages, kFirstStartFile, {500, 400}});
  }
  // The keys written before the failing one keep their new values.
  rows.push_back(
      {"SetParamFailsHalfWay",
       std::nullopt,
       {{Start(), firstStart},
        {FailWritesOf("Min"), {}},
        {Type(Field::edtPerioda, "4"), {}},
        {Press(), Join({Draw(401),
                        {"open", "write Period=4", "write Resolution=100", "write Min=1", "close"},
                        Box(kWriteFailure, 401)})}},
       Join({kFirstStartFile, {"Period=4", "Resolution=100"}}),
       {500, 400},
       nullptr,
       kOneKey});

  // ---- Size changes, the state, and closing ----

  // Every size the system reports runs FormResize once; a repeated report runs nothing. The
  // sizes dragged to fit every driver's screen (the smallest: 682 x 512 at 144 dpi).
  rows.push_back({"DraggingTheFrame",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Show(), {}},
                   {Drag(660, 500), Resize({660, 500})},
                   {Drag(660, 500), {}},
                   {Drag(300, 200), Resize({300, 200})},
                   {Show(), {}}},
                  Ini({"Width=300", "Height=200"}),
                  {300, 200}});
  // Below the margins the chart has no room at all.
  rows.push_back({"DraggingBelowTheChartsMargins",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Show(), {}},
                   {Drag(640, 480), Resize({640, 480})},
                   {Drag(300, 120), Resize({300, 120})},
                   {Drag(200, 90), Resize({200, 90})}},
                  Ini({"Width=200", "Height=90"}),
                  {200, 90}});
  // Minimise and restore each run FormResize once, with the normal size (the chart keeps its
  // size while minimised).
  rows.push_back({"MinimiseAndRestore",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Show(), {}},
                   {Drag(600, 450), Resize({600, 450})},
                   {Minimise(), Resize({600, 450})},
                   {Restore(), Resize({600, 450})},
                   {Minimise(), Resize({600, 450})},
                   {Restore(), Resize({600, 450})}},
                  Ini({"Width=600", "Height=450"}),
                  {600, 450}});
  // A maximise runs it too, with the maximised size held within the free area (a maximised
  // frame may hang past it).
  const Size maximised = desk.Held(desk.maximised);
  // The maximised size is written too, but the restore writes 600 x 450 after it, and the last
  // write decides what the file holds.
  rows.push_back({"MinimiseRestoreMaximise",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Show(), {}},
                   {Drag(600, 450), Resize({600, 450})},
                   {Minimise(), Resize({600, 450})},
                   {Restore(), Resize({600, 450})},
                   {Maximise(), Resize(maximised)},
                   {Restore(), Resize({600, 450})}},
                  Ini({"Width=600", "Height=450"}),
                  {600, 450},
                  nullptr,
                  nullptr});
  // The maximised size stored; the next start opens a window in the normal state at that size.
  rows.push_back({"AMaximisedSizeOpensAtTheNextStart",
                  Ini({"Width=520", "Height=420"}),
                  {{Start(), Create(desk, kDefaults, {520, 420}, 201)},
                   {Show(), {}},
                   {Minimise(), Resize({520, 420})},
                   {Restore(), Resize({520, 420})},
                   {Maximise(), Resize(maximised)},
                   {Close(), {}},
                   {Start(), Create(desk, kDefaults, maximised, 201)},
                   {Show(), {}}},
                  Ini({Key("Width", maximised.width), Key("Height", maximised.height)}),
                  maximised,
                  nullptr,
                  nullptr});
  // A drag past the free area ends within it, and only that is stored.
  {
    // Both dimensions lie outside, by 120 and by 100. The second drag brings the height back to
    // 300 and leaves the width outside, so the final size takes its width from the limit and its
    // height from the drag.
    const Size past{desk.screen.width + 120, desk.screen.height + 100};
    const Size held = desk.Held(past);
    rows.push_back({"DraggedPastTheFreeArea",
                    std::nullopt,
                    {{Start(), firstStart},
                     {Show(), {}},
                     {Drag(past.width, past.height), HeldBack(desk, past)},
                     {Drag(past.width, 300), HeldBack(desk, {past.width, 300})}},
                    Ini({Key("Width", held.width), "Height=300"}),
                    {held.width, 300},
                    nullptr,
                    nullptr});
  }
  // Typed and not drawn is lost at close; a file edited meanwhile stays as edited.
  {
    // The added comment line makes the edited file differ from what the program wrote. Any write
    // at close, or a restored older copy, would show up against it.
    const Lines edited = Join({kFirstStartFile, {"; edited meanwhile"}});
    rows.push_back({"ClosingWritesNothing",
                    std::nullopt,
                    {{Start(), firstStart},
                     {Show(), {}},
                     {Type(Field::edtPerioda, "9"), {}},
                     {EditFile(edited), {}},
                     {Close(), {}}},
                    edited,
                    {500, 400}});
  }
  // The chart is fitted before the write that fails; a failing Height keeps Width written.
  rows.push_back({"AWriteFailsWhileDragging",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Show(), {}},
                   {FailWritesOf("Height"), {}},
                   {Drag(640, 420),
                    Join({{"fit 389x323", "open", "write Width=640", "write Height=420", "close"},
                          Box(kWriteFailure, 201)})},
                   {Unwritable(), {}},
                   {Drag(650, 420), ResizeFailing({650, 420}, 201)}},
                  {},
                  {650, 420},
                  nullptr,
                  kOneKey});
  // A file that becomes unwritable while the program runs: a folder in its place, or a
  // read-only file.
  for (const bool folder : {true, false}) {
    // Ends the names of both rows made in this pass, so the four rows of the loop stay distinct.
    const std::string how = folder ? "AFolder" : "ReadOnly";
    const Step unwritable = folder ? Unwritable() : ReadOnly();
    // A folder has no lines to compare, hence the empty list. A read-only file keeps what the
    // first start stored.
    const Lines after = folder ? Lines{} : kFirstStartFile;
    // The box reports 201 points because a failed write does not touch the chart drawn at the
    // start.
    rows.push_back({"ResizeWhenUnwritableLater" + how,
                    std::nullopt,
                    {{Start(), firstStart},
                     {Show(), {}},
                     {unwritable, {}},
                     {Drag(610, 410), ResizeFailing({610, 410}, 201)}},
                    after,
                    {610, 410}});
    // The draw comes first and succeeds, so the chart shows 3 * 100 + 1 = 301 points although
    // Period=3 never reaches the file.
    rows.push_back(
        {"PressWhenUnwritableLater" + how,
         std::nullopt,
         {{Start(), firstStart},
          {Show(), {}},
          {unwritable, {}},
          {Type(Field::edtPerioda, "3"), {}},
          {Press(),
           Join({Draw(301), {"open", "write Period=3", "close"}, Box(kWriteFailure, 301)})}},
         after,
         {500, 400}});
  }
  // A size the system imposes from inside its own handling of an event: FormResize runs
  // then, its box waits for the posted message; one that succeeds posts nothing.
  const char* const kImposedOnQt = "Qt delivers every size from its own event loop";
  const char* const kImposedOnWindows =
      "the test cannot tell Radoz.exe's window when the system imposes a size and when its "
      "message arrives";
  // The entries of one imposed resize to 640 x 480 whose first write fails: 640 - 251 = 389 and
  // 480 - 97 = 383 for the chart. "post" stands where the box would be, and ApplyWrites takes it
  // as a sign of failure just as it does the box.
  const Log heldWrite640 = {"fit 389x383", "open", "write Width=640", "close", "post"};
  rows.push_back(
      {"AnImposedSizeHoldsItsBoxForThePostedMessage",
       std::nullopt,
       {{Start(), firstStart},
        {Show(), {}},
        {ImposedDrag(640, 480), Resize({640, 480})},
        {Unwritable(), {}},
        {ImposedDrag(650, 490), {"fit 399x393", "open", "write Width=650", "close", "post"}},
        {Posted(), Box(kWriteFailure, 201)},
        {Posted(), {}}},
       {},
       {650, 490},
       kImposedOnQt,
       kImposedOnWindows});
  // Whatever reaches the handlers next shows the held box first: a press, a size that is not
  // imposed.
  rows.push_back({"APressBeforeThePostedMessageComesAfterTheHeldBox",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Show(), {}},
                   {Unwritable(), {}},
                   {ImposedDrag(640, 480), heldWrite640},
                   {Type(Field::edtRes, "sto"), {}},
                   {Press(), Join({Box(kWriteFailure, 201), Draw(0),
                                   Box("'sto' is not a valid integer value.", 0)})},
                   {Posted(), {}}},
                  {},
                  {640, 480},
                  kImposedOnQt,
                  kImposedOnWindows});
  // The reported drag first shows the box that was held, then fails by itself with a box at once.
  // The posted message that arrives afterwards finds nothing left to show, so its log is empty.
  rows.push_back(
      {"AReportedSizeBeforeThePostedMessageComesAfterTheHeldBox",
       std::nullopt,
       {{Start(), firstStart},
        {Show(), {}},
        {Unwritable(), {}},
        {ImposedDrag(640, 480), heldWrite640},
        {Drag(660, 500), Join({Box(kWriteFailure, 201), ResizeFailing({660, 500}, 201)})},
        {Posted(), {}}},
       {},
       {660, 500},
       kImposedOnQt,
       kImposedOnWindows});
  // Held boxes show one after another, in order; one held while a box is open follows it.
  rows.push_back(
      {"ImposedSizesWhileAHeldBoxIsOpenFollowIt",
       std::nullopt,
       {{Start(), firstStart},
        {Show(), {}},
        {Unwritable(), {}},
        {ImposedDrag(640, 480), heldWrite640},
        {ImposedDrag(650, 490), {"fit 399x393", "open", "write Width=650", "close", "post"}},
        {ImposedDragWhileTheNextBoxIsOpen(660, 500), {}},
        {Posted(), Join({Box(kWriteFailure, 201),
                         {"fit 409x403", "open", "write Width=660", "close", "post"},
                         Box(kWriteFailure, 201),
                         Box(kWriteFailure, 201)})},
        {Posted(), {}}},
       {},
       {660, 500},
       kImposedOnQt,
       kImposedOnWindows});
  // A size change that the windowing system imposes while a box is open runs FormResize
  // inside the box's loop; its own failure shows a second box meanwhile.
  rows.push_back({"ResizeWhileTheBoxIsOpen",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Show(), {}},
                   {Type(Field::edtRes, "sto"), {}},
                   {DragWhileTheNextBoxIsOpen(640, 480), {}},
                   {Press(), Join({Draw(0), Box("'sto' is not a valid integer value.", 0),
                                   Resize({640, 480})})}},
                  Ini({"Width=640", "Height=480"}),
                  {640, 480}});
  rows.push_back({"AnotherResizeWhileTheBoxIsOpen",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Show(), {}},
                   {Type(Field::edtRes, "x"), {}},
                   {DragWhileTheNextBoxIsOpen(560, 430), {}},
                   {Press(), Join({Draw(0), Box("'x' is not a valid integer value.", 0),
                                   Resize({560, 430})})}},
                  Ini({"Width=560", "Height=430"}),
                  {560, 430}});
  // The draw succeeds and the store fails, so both boxes have 201 points. The first box is logged
  // when it opens, which puts the resize and its box after it although the first is still on the
  // screen.
  rows.push_back({"AFailingResizeWhileTheBoxIsOpen",
                  std::nullopt,
                  {{Start(), firstStart},
                   {Show(), {}},
                   {Unwritable(), {}},
                   {DragWhileTheNextBoxIsOpen(640, 480), {}},
                   {Press(), Join({Draw(201),
                                   {"open", "write Period=2", "close"},
                                   Box(kWriteFailure, 201),
                                   ResizeFailing({640, 480}, 201)})}},
                  {},
                  {640, 480}});
  return rows;
}

// The trailing blanks in "read " and "write " keep the test to entries that name a key. Field
// entries such as "edtMin=1" and the "post" of a held box do not count.
bool IsSettingsEntry(const std::string& entry) {
  return entry == "open" || entry == "close" || entry.starts_with("read ") ||
         entry.starts_with("write ");
}

bool IsBoxEntry(const std::string& entry) {
  return entry.starts_with("box ");
}

std::string BoxEntry(const std::string& text, std::size_t points) {
  return "box " + text + " (" + std::to_string(points) + " points)";
}

// Undoes BoxEntry and expects an entry made by it. The search runs from the end so that a message
// with " (" in it stays whole; 4 is the length of "box ". In "box abc (0 points)" the bracket's
// blank is at 7, so 7 - 4 = 3 characters are taken.
std::string BoxText(const std::string& entry) {
  const std::size_t open = entry.rfind(" (");
  return entry.substr(4, open - 4);
}

namespace {

// Reads back what Text writes: "389x323" splits at the x into 389 and 323. A text without an x
// gives nothing, whereas std::stoi throws if either side has no number.
std::optional<Size> ParseSize(const std::string& text) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) {
    return std::nullopt;
  }
  return Size{std::stoi(text.substr(0, x)), std::stoi(text.substr(x + 1))};
}

}  // namespace

// Searches from the end because a start may fit the chart twice, and the later fit is the one that
// remains. A log without a fit gives nothing, as when both dimensions equal the made size.
std::optional<Size> LastFit(const Log& log) {
  for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
    if (entry->starts_with("fit ")) {
      return ParseSize(entry->substr(4));
    }
  }
  return std::nullopt;
}

std::optional<Size> LastStoredSize(const Log& log) {
  const std::string width = "write Width=";
  const std::string height = "write Height=";
  // The test comes before the decrement, so i runs from the last index down to 1 and i - 1 stays
  // valid; logs of no or one entry skip the loop. A width write with no height write right after
  // it, as ResizeFailing logs, is passed over.
  for (std::size_t i = log.size(); i-- > 1;) {
    if (log[i].starts_with(height) && log[i - 1].starts_with(width)) {
      return Size{std::stoi(log[i - 1].substr(width.size())),
                  std::stoi(log[i].substr(height.size()))};
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> LastPoints(const Log& log) {
  const std::string idle = "idle, ";
  for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
    if (entry->starts_with(idle)) {
      // std::stoul stops at the first character that is no digit, so "201 points" gives 201.
      return std::stoul(entry->substr(idle.size()));
    }
  }
  return std::nullopt;
}

std::string_view NameOf(Field field) {
  return kControls[FieldIndex(field)].name;
}

std::string Describe(const Scenario& row, const Stage& stage) {
  // Indexed by the value of Kind, so the names must stand in the order of its enumerators.
  static const char* const kNames[] = {"start",
                                       "show",
                                       "type",
                                       "press",
                                       "drag",
                                       "minimise",
                                       "maximise",
                                       "restore",
                                       "close",
                                       "unwritable",
                                       "read-only",
                                       "fail writes of",
                                       "drag while the next box is open",
                                       "edit the file",
                                       "imposed drag",
                                       "imposed drag while the next box is open",
                                       "posted"};
  // Catches a Kind added without a name, provided Posted stays the last enumerator. It compares
  // counts alone and does not notice two names in the wrong order.
  static_assert(std::size(kNames) == static_cast<std::size_t>(Kind::Posted) + 1);
  // The position comes from the address, so the stage must be the element inside row.stages and
  // not a copy of it. Steps are counted from 1: the third stage of PressDraws gives "step 3:
  // press".
  const auto at = static_cast<std::size_t>(&stage - row.stages.data());
  return "step " + std::to_string(at + 1) + ": " +
         kNames[static_cast<std::size_t>(stage.step.kind)];
}

// Replays the row over the texts the controls begin with: in each stage first what was typed, then
// what the log says was filled in. Later entries replace earlier ones, so a second start in the
// same row overrides the texts typed before it.
std::vector<std::string> FieldsAfter(const Scenario& row) {
  std::vector<std::string> texts;
  for (const Field field : kFields) {
    // The texts are added in the order of kFields but looked up below by the value of the field,
    // so kFields must list the fields in the order of their values, from 0 on.
    texts.emplace_back(kControls[FieldIndex(field)].text);
  }
  for (const Stage& stage : row.stages) {
    if (stage.step.kind == Kind::Type) {
      texts[static_cast<std::size_t>(stage.step.field)] = stage.step.text;
    }
    for (const std::string& entry : stage.log) {
      for (const Field field : kFields) {
        // The equals sign belongs to the prefix, so the name must match in full. What follows it
        // is kept unchanged: "edtMax=$10" gives "$10".
        const std::string prefix = std::string(NameOf(field)) + "=";
        if (entry.starts_with(prefix)) {
          texts[static_cast<std::size_t>(field)] = entry.substr(prefix.size());
        }
      }
    }
  }
  return texts;
}

// The one form for sizes in log entries and scenario names; ParseSize depends on the x between the
// numbers.
std::string Text(Size size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string WithPath(std::string text, const std::string& path) {
  // The next search starts behind the inserted path. A path that itself contained "{path}" would
  // otherwise be replaced again without end.
  for (std::size_t at = text.find("{path}"); at != std::string::npos;
       at = text.find("{path}", at + path.size())) {
    text.replace(at, 6, path);
  }
  return text;
}

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return {};
  }
  // At least one character is not a blank here, so the search from the end succeeds. For "  a b "
  // the ends are 2 and 4, and 4 - 2 + 1 = 3 characters remain, with the inner blank kept.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has. The casts are needed since std::tolower is undefined for a negative char other than
  // EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// One character cannot be both brackets, so a line that passes has at least two, and SetKey can
// take two from its length without going below zero.
bool IsSection(const std::string& line) {
  const std::string trimmed = Trimmed(line);
  return trimmed.starts_with("[") && trimmed.ends_with("]");
}

// Puts one key into the [Param] section: the first line with that key is replaced where it stands,
// and a new key goes after the section's last line. Section and key names match in any letter
// case, and lines outside [Param] stay as they are.
void SetKey(Lines& file, const std::string& key, const std::string& value) {
  const std::string line = key + "=" + value;
  bool inParam = false;
  // The index just behind the last line seen in [Param], or nothing while no such section has been
  // met. With "[Param]", "Width=500", "[Other]", "A=1" it ends at 2, so a new Height lands before
  // "[Other]".
  std::optional<std::size_t> end;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (IsSection(file[i])) {
      const std::string trimmed = Trimmed(file[i]);
      inParam = SameName(Trimmed(trimmed.substr(1, trimmed.size() - 2)), "Param");
      if (inParam) {
        end = i + 1;
      }
      continue;
    }
    if (!inParam) {
      continue;
    }
    // Moves on for comments and blank lines as well, so a new key follows those too.
    end = i + 1;
    const std::size_t equals = file[i].find('=');
    if (equals != std::string::npos && SameName(Trimmed(file[i].substr(0, equals)), key)) {
      file[i] = line;
      return;
    }
  }
  // No [Param] anywhere: the header is added at the end of the file and the key goes right behind
  // it.
  if (!end) {
    file.push_back("[Param]");
    end = file.size();
  }
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(*end), line);
}

}  // namespace

// Works out the file that the logged writes leave behind. Writes are gathered until their "close",
// because only the entry after it tells whether the last one failed. Logs with no writes return
// the file unchanged.
Lines ApplyWrites(Lines file, const Log& log) {
  const std::string write = "write ";
  std::vector<std::string> pending;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].starts_with(write)) {
      pending.push_back(log[i].substr(write.size()));
    } else if (log[i] == "close" && !pending.empty()) {
      // The failure's box, or the post for it where it is held.
      if (i + 1 < log.size() &&
          (log[i + 1].starts_with("box Unable to write") || log[i + 1] == "post")) {
        // The write that failed is the last one logged before "close". In SetParamFailsHalfWay the
        // list holds Period=4, Resolution=100 and Min=1; Min is dropped and the two before it are
        // kept. The test above depends on the opening words of kWriteFailure.
        pending.pop_back();
      }
      for (const std::string& done : pending) {
        // Splits at the first equals sign, so a value may contain another one.
        const std::size_t equals = done.find('=');
        SetKey(file, done.substr(0, equals), done.substr(equals + 1));
      }
      // A resize closes inside FormCreate's own open and close. Without this, the outer "close"
      // would apply the same writes again.
      pending.clear();
    }
  }
  return file;
}

// The step's own effect on the file comes before the writes in its log. A folder in the file's
// place leaves no lines, while a read-only step changes nothing here.
Lines FileAfter(Lines file, const Stage& stage) {
  if (stage.step.kind == Kind::EditFile) {
    file = stage.step.lines;
  } else if (stage.step.kind == Kind::Unwritable) {
    file.clear();
  }
  return ApplyWrites(std::move(file), stage.log);
}

// Splits at "\r\n" alone, so a single "\n" stays inside its line. "a\r\nb\r\n" gives two lines,
// with no empty one after the final ending; an empty line in the middle is kept, and no bytes give
// no lines.
Lines SplitLines(const std::string& bytes) {
  Lines lines;
  std::size_t from = 0;
  while (from < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", from);
    // A last line without an ending still counts, so a missing final "\r\n" makes no difference to
    // the result.
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(from));
      break;
    }
    lines.push_back(bytes.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

}  // namespace radoz::scenario
