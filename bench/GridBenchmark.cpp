// The grid at the dictionary editor's scale and beyond: 100,000 rows of words and codes.
// Targets (windows.md, the grid issue): a repaint after scrolling under 50 ms, a sort of all
// rows under 1 s on this machine class.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <grid/GridCtrl.h>
#include <platform/Window.h>

namespace {

constexpr int kRows = 100000;

// A grid of 100,000 rows (one fixed row and column) holding words in no order, shown in a
// window of 600 x 800 pixels.
std::unique_ptr<CGridCtrl> MakeGrid() {
  auto grid = std::make_unique<CGridCtrl>(kRows + 1, 3, 1, 1);
  if (!grid->Create(RECT{0, 0, 600, 800}, nullptr, 1, WS_POPUP | WS_VISIBLE)) return nullptr;
  grid->SetColumnWidth(0, 60);
  grid->SetColumnWidth(1, 300);
  grid->SetColumnWidth(2, 200);
  grid->SetCellTextW(0, 1, u"Word");
  grid->SetCellTextW(0, 2, u"Code");
  unsigned state = 12345;
  for (int row = 1; row <= kRows; ++row) {
    state = state * 1103515245u + 12345u;
    std::u16string word;
    for (unsigned n = state; word.size() < 8; n /= 26) word += static_cast<char16_t>(u'a' + n % 26);
    word += u" Иванов";
    grid->SetCellTextW(row, 1, word.c_str());
    grid->SetCellTextW(row, 2, (row % 7 == 0) ? u"b(6)" : u"b(7)(C)");
  }
  return grid;
}

// Scrolling a page down, then drawing what the window shows.
void BM_GridScrollAndRepaint(benchmark::State& state) {
  std::unique_ptr<CGridCtrl> grid = MakeGrid();
  if (grid == nullptr) {
    state.SkipWithError("the grid cannot be made");
    return;
  }
  HDC dc = qs::platform::WindowSurface(grid->GetSafeHwnd());
  int row = 1;
  for (auto _ : state) {
    row = row + 40 > kRows ? 1 : row + 40;
    grid->EnsureCellVisible(row, 1);
    grid->OnDraw(dc);
  }
  qs::platform::DestroyThreadWindows();
}
BENCHMARK(BM_GridScrollAndRepaint)->Unit(benchmark::kMillisecond);

// Sorting all rows by the word column, ascending then descending.
void BM_GridSortAllRows(benchmark::State& state) {
  std::unique_ptr<CGridCtrl> grid = MakeGrid();
  if (grid == nullptr) {
    state.SkipWithError("the grid cannot be made");
    return;
  }
  bool ascending = true;
  for (auto _ : state) {
    grid->SortTextItems(1, ascending);
    ascending = !ascending;
  }
  qs::platform::DestroyThreadWindows();
}
BENCHMARK(BM_GridSortAllRows)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
