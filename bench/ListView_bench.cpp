// A list of 100,000 rows against what a user would wait for: sorting it by a column (rows
// in random order, and rows already in order, which a second title click reverses),
// selecting a range of every row, repainting one screen of it, and scrolling a page and
// repainting. Beside each, the same
// work done by the standard library's sort on the same texts and by the toolkit's own
// list box painting one screen of a 100,000-row model.

#include <benchmark/benchmark.h>

#include "gui/lists/ListPainter.h"
#include "gui/lists/XListContainer.h"
#include "gui/lists/XListRow.h"
#include "gui/lists/XListView.h"
#include "gui/lists/XListsModule.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
constexpr int kRows = 100000;
constexpr int kWidth = 600;
constexpr int kHeight = 400;

juce::JUCEApplicationBase* noEntry()
{
    return nullptr;
}

// The toolkit, one application and the list painting, set up once for the program and
// left for the process's end.
void startGui()
{
    static bool const started = [] {
        new juce::ScopedJuceInitialiser_GUI;
        juce::JUCEApplicationBase::createInstance = noEntry;
        new XGuiApp("ListBench");
        VelLists_Register();
        XStyle::SetGlobalStyle(new XStyle);
        return true;
    }();
    (void)started;
}

std::vector<std::string> names(int rows = kRows)
{
    std::vector<std::string> texts;
    std::mt19937 random(17);
    char const* const words[] = {"Take", "mix", "Vocal", "drums", "Bass", "guitar", "Keys", "room"};
    for (int i = 0; i < rows; ++i)
        texts.push_back(std::string(words[random() % 8]) + " " + std::to_string(random() % 100000));
    return texts;
}

// A list view of string rows (100,000 unless told) in a window-sized parent.
struct ListFixture
{
    explicit ListFixture(int count = kRows) : rowCount(count)
    {
        startGui();
        window = std::make_unique<XQView>(XRect(0, 0, kWidth, kHeight));
        window->Initialize();
        window->Show();
        list = std::make_unique<XListView>(XRect(0, 0, kWidth, kHeight), "bench", 1);
        window->AddChild(list.get());
        list->InsertColumn("Name", 300, kXJustifyLeft, -1, -1);
        list->InsertColumn("Length", 200, kXJustifyLeft, -1, -1);
        for (std::string const& name : names(count)) {
            rows.push_back(std::make_unique<XListStringRow>());
            rows.back()->AppendString(name.c_str(), XListRow::kText);
            rows.back()->AppendString(std::to_string(name.size()).c_str(), XListRow::kText);
            list->InsertRow(rows.back().get(), false);
        }
        list->UpdateContents();
    }
    ~ListFixture()
    {
        list.reset();
        window.reset();
    }
    void shuffle()
    {
        std::mt19937 random(5);
        XListContainer& area = *list->GetContainer();
        for (int i = rowCount - 1; i > 0; --i)
            area.SwapListRow(i, static_cast<int32_t>(random() % static_cast<unsigned>(i + 1)));
    }

    int rowCount;
    std::unique_ptr<XQView> window;
    std::unique_ptr<XListView> list;
    std::vector<std::unique_ptr<XListStringRow>> rows;
};

// The sorts run at four sizes, so that how their time grows with the row count shows.
void SortSizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("rows")->Arg(kRows / 8)->Arg(kRows / 4)->Arg(kRows / 2)->Arg(kRows)->Unit(benchmark::kMillisecond);
}

void BM_ListSortRandomRows(benchmark::State& state)
{
    ListFixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        f.shuffle();
        state.ResumeTiming();
        f.list->Sort(0, false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListSortRandomRows)->Apply(SortSizes);

void BM_ListSortReversesSortedRows(benchmark::State& state)
{
    ListFixture f;
    f.list->Sort(0, false);
    for (auto _ : state)
        f.list->Sort(0, true); // each title click reverses the order the last one left
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListSortReversesSortedRows)->Unit(benchmark::kMillisecond);

void BM_StdSortRandomTexts(benchmark::State& state)
{
    std::vector<std::string> const original = names(static_cast<int>(state.range(0)));
    std::vector<std::string> texts;
    for (auto _ : state) {
        state.PauseTiming();
        texts = original;
        state.ResumeTiming();
        std::sort(texts.begin(), texts.end(),
                  [](std::string const& a, std::string const& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSortRandomTexts)->Apply(SortSizes);

void BM_ListSelectEveryRowThenOne(benchmark::State& state)
{
    ListFixture f;
    for (auto _ : state) {
        f.list->Select(0, kRows - 1, true);
        f.list->Select(5, true);
    }
    state.SetItemsProcessed(state.iterations() * kRows * 2);
}
BENCHMARK(BM_ListSelectEveryRowThenOne)->Unit(benchmark::kMillisecond);

void BM_ListRepaintOneScreen(benchmark::State& state)
{
    ListFixture f;
    f.list->GetContainer()->SetScrollValue(50000.0 * f.list->GetContainer()->GetPitch());
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        f.window->paintEntireComponent(g, true);
    }
}
BENCHMARK(BM_ListRepaintOneScreen)->Unit(benchmark::kMicrosecond);

void BM_ListScrollAPageAndRepaint(benchmark::State& state)
{
    ListFixture f;
    XListContainer& area = *f.list->GetContainer();
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    double offset = 0;
    for (auto _ : state) {
        offset += area.GetVisibleHeight();
        if (offset > area.GetScrollMax())
            offset = 0;
        area.SetScrollValue(offset);
        juce::Graphics g(image);
        f.window->paintEntireComponent(g, true);
    }
}
BENCHMARK(BM_ListScrollAPageAndRepaint)->Unit(benchmark::kMicrosecond);

// The toolkit's list box over a model of the same rows, painting two columns of text.
class TextModel : public juce::ListBoxModel
{
public:
    explicit TextModel(std::vector<std::string> texts) : m_Texts(std::move(texts)) {}
    int getNumRows() override { return static_cast<int>(m_Texts.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        g.fillAll(selected ? juce::Colours::blue : (row % 2 == 0 ? juce::Colours::lightgrey : juce::Colours::white));
        g.setColour(juce::Colours::black);
        std::string const& text = m_Texts[static_cast<size_t>(row)];
        g.drawText(text, 5, 0, 300, height, juce::Justification::centredLeft);
        g.drawText(juce::String(static_cast<int>(text.size())), 305, 0, width - 305, height,
                   juce::Justification::centredLeft);
    }

private:
    std::vector<std::string> m_Texts;
};

void BM_ToolkitListBoxRepaintOneScreen(benchmark::State& state)
{
    startGui();
    TextModel model(names());
    juce::ListBox box("bench", &model);
    box.setBounds(0, 0, kWidth, kHeight);
    box.setRowHeight(16);
    box.scrollToEnsureRowIsOnscreen(50000);
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        box.paintEntireComponent(g, true);
    }
}
BENCHMARK(BM_ToolkitListBoxRepaintOneScreen)->Unit(benchmark::kMicrosecond);

} // namespace
