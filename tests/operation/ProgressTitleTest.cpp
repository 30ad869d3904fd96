// The progress title's clock, against a stand-in for the screen that
// records every title set.
#include "operation/ProgressTitle.h"

#include "tests/operation/RecordingView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using inputtest::RecordingView;
using Titles = std::vector<std::string>;

TEST(ProgressTitle, FirstTextAtOnceThenOnTheClock)
{
    // A clock that moves only when the test moves it.
    DWORD now = 1000;
    RecordingView view;
    // The lambda reads now by reference, so each later change to now is the time the title sees.
    ProgressTitle title([&] { return now; });
    title.begin(view);

    title.show("a");
    EXPECT_EQ(view.titles, Titles{"a"}) << "the first text of an operation is set at once";

    title.show("b");
    title.tick();
    EXPECT_EQ(view.titles, Titles{"a"}) << "a text within the interval waits";
    EXPECT_TRUE(title.waiting());

    // With "a" set at 1000, this stops one millisecond short; the next step makes the elapsed time
    // exactly the interval, which is already enough.
    now += PROGRESS_INTERVAL_MS - 1;
    title.tick();
    EXPECT_EQ(view.titles, Titles{"a"}) << "not before the interval has passed";

    now += 1;
    title.tick();
    EXPECT_EQ(view.titles, (Titles{"a", "b"}));
    EXPECT_FALSE(title.waiting());

    // The wait counts from the setting of "b", not of "a", and show alone sets "c" without a tick.
    now += PROGRESS_INTERVAL_MS;
    title.show("c");
    EXPECT_EQ(view.titles, (Titles{"a", "b", "c"}))
        << "once the interval has passed a new text is set at once";
}

TEST(ProgressTitle, AReplacedTextIsNeverMadeNorSet)
{
    // The clock stands still, so only flush, not elapsed time, can bring out the waiting text.
    const DWORD now = 1000;
    RecordingView view;
    ProgressTitle title([&] { return now; });
    title.begin(view);
    title.show("first");

    int made = 0;
    title.show([&](CString* text) {
        ++made;
        *text = "replaced";
    });
    // This takes the place of the waiting callback, which then never runs; flush runs just this
    // one, so made ends at 1.
    title.show([&](CString* text) {
        ++made;
        *text = "last";
    });
    EXPECT_EQ(made, 0) << "a waiting text is made only when it is set";

    title.flush();
    EXPECT_EQ(view.titles, (Titles{"first", "last"}));
    EXPECT_EQ(made, 1);

    title.flush();
    EXPECT_EQ(view.titles.size(), 2u) << "nothing waits after a flush";
}

TEST(ProgressTitle, AFixedTextDropsWhatWaitsAndTheEndSetsWhatWaits)
{
    const DWORD now = 1000;
    RecordingView view;
    ProgressTitle title([&] { return now; });
    title.begin(view);
    title.show("log 1");
    title.show("log 2");
    // A fixed text ignores the interval and discards "log 2", which would otherwise overwrite it
    // later.
    title.set("P/ECEに接続中...");
    EXPECT_EQ(view.titles, (Titles{"log 1", "P/ECEに接続中..."}));
    EXPECT_FALSE(title.waiting());

    // No time has passed, so "log 3" is still waiting when end sets it.
    title.show("log 3");
    title.end();
    EXPECT_EQ(view.titles, (Titles{"log 1", "P/ECEに接続中...", "log 3"}));

    title.show("after the end");
    title.flush();
    EXPECT_EQ(view.titles.size(), 3u) << "an ended operation sets no title";
}

} // namespace
