/*
 * Pins the results of the number, time and text helpers with tables of inputs and exact expected
 * outputs. The time helpers read a clock that the test replaces with a fixed instant and offset,
 * so the texts do not depend on the machine. The exit time is checked through the settings store,
 * since it is saved there and read back from there.
 */
#include "game/data/Utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "DataTestSupport.h"
#include "engine/core/Clock.h"
#include "game/data/PrefsStore.h"

class UtilityTest : public game_data_testing::RestartableTest {
protected:
    // The installed clock source outlives the test body, and DateTimeSinceLastExit installs a
    // lambda that refers to its own local variable. It must be dropped here, or a later clock read
    // would call it after that variable is gone.
    void TearDown() override {
        engine::Clock::ResetSources();
        RestartableTest::TearDown();
    }
};

TEST_F(UtilityTest, FormatKTable) {
    struct Case {
        double target;
        const char* format;
        int maxValue, minValue;
        bool ignoreLow;
        const char* expected;
    };
    // Scaled values keep three significant digits: 1234 gives 1.23k and 123456 gives 123k.
    // Rounding can carry into the next suffix, so 999999 becomes 1.00M and not 1,000k. With limits
    // of 1000000 and 100000 the same number stays unscaled, while 1500000 stops at 1,500k.
    // Negative numbers are not shortened, as -5000 shows.
    const Case cases[] = {
        {840, "N0", 1000, 1000, false, "840"},
        {999.6, "N0", 1000, 1000, false, "1,000"},
        {1234, "N0", 1000, 1000, false, "1.23k"},
        {12345, "N0", 1000, 1000, false, "12.3k"},
        {123456, "N0", 1000, 1000, false, "123k"},
        {999999, "N0", 1000, 1000, false, "1.00M"},
        {1500000, "N0", 1000, 1000, false, "1.50M"},
        {999999, "N0", 1000000, 100000, false, "999,999"},
        {1500000, "N0", 1000000, 100000, false, "1,500k"},
        {150000000, "N0", 1000000, 100000, false, "150M"},
        {12.345, "N2", 1000, 1000, true, "12"},
        {0, "N2", 1000, 1000, true, "0.00"},
        {-12.345, "N2", 1000, 1000, true, "-12"},
        {2.5, "N0", 1000, 1000, false, "2"},  // half-way to even
        {3.5, "N0", 1000, 1000, false, "4"},
        {1e9, "N0", 1000, 1000, false, "1.00B"},
        {-5000, "N0", 1000, 1000, false, "-5,000"},
        {1e66, "N0", 1000, 1000, false, "1.00nn"},
    };
    for (const auto& c : cases) {
        auto got = Utility::FormatK(c.target, c.format, c.maxValue, c.minValue, c.ignoreLow, true);
        ASSERT_TRUE(got.has_value()) << c.expected;
        EXPECT_EQ(*got, c.expected) << "FormatK(" << c.target << ")";
    }
}

// The suffixes run out between 1e66, which still formats as 1.00nn, and 1e69. Infinity and a
// minimum of 0 are inputs that repeated division would never bring below the limit, so they must
// yield no value instead of looping.
TEST_F(UtilityTest, FormatKBeyondTheTableIsNoneAndNeverHangs) {
    EXPECT_FALSE(Utility::FormatK(1e69).has_value());
    EXPECT_FALSE(Utility::FormatK(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(Utility::FormatK(5000, "N0", 1000, 0, false, true).has_value());
}

TEST_F(UtilityTest, ConvertToTimeTable) {
    struct Case {
        float seconds;
        const char* expected;
    };
    // The result is one second ahead of the input, with fractions dropped: 59 becomes 60 and shows
    // 01:00, and 0.5 shows 00:01. Hours appear only from 3600 on, so 3598 gives 59:59 and 3599
    // gives 1:00:00. They do not roll over into days: 90000 gives 25:00:01.
    const Case cases[] = {{59, "01:00"}, {3598, "59:59"}, {3599, "1:00:00"}, {90000, "25:00:01"}, {0, "00:01"}, {0.5f, "00:01"}};
    for (const auto& c : cases) EXPECT_EQ(Utility::ConvertToTime(c.seconds), c.expected) << c.seconds;
}

TEST_F(UtilityTest, DateTimeSinceLastExit) {
    using namespace std::chrono;
    auto now = system_clock::time_point(seconds(1'800'000'000));
    engine::Clock::SetUtcSource([&] { return now; });
    engine::Clock::SetUtcOffset(hours(2));
    EXPECT_FALSE(Utility::DateTimeSinceLastExit().has_value());  // nothing stored

    struct Case {
        int64_t ago;
        const char* expected;
    };
    // Units that are zero are left out, except that an interval of 0 still reads "0 seconds".
    // Years count as 365 days and months as 30, so 400 days split into 365 + 30 + 5.
    const Case cases[] = {
        {2 * 86400 + 3 * 3600 + 5, "2 days, 3 hours, 5 seconds"},
        {40, "40 seconds"},
        {400 * 86400 + 61, "1 years, 1 months, 5 days, 1 minutes, 1 seconds"},
        {0, "0 seconds"},
    };
    for (const auto& c : cases) {
        // The clock stands still, so the interval measured on the next line is exactly c.ago.
        Utility::SetLastExitTime(Utility::LocalTime() - static_cast<double>(c.ago));
        auto text = Utility::DateTimeSinceLastExit();
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.expected);
        EXPECT_EQ(Utility::bonusTimeInSeconds, c.ago);
    }
    // 1900 epoch, local wall clock.
    EXPECT_DOUBLE_EQ(Utility::LocalTime(), 1'800'000'000.0 + 7200 + 2208988800.0);
    // This one counts milliseconds from 1970 in UTC, so the two-hour offset must not show in it.
    EXPECT_DOUBLE_EQ(Utility::DateToTimeUnix(), 1'800'000'000'000.0);
}

TEST_F(UtilityTest, NumericHelpersTable) {
    // Keeps the given number of leading digits: 123456 with 2 becomes 120000, while 99 has only
    // two digits and stays.
    EXPECT_DOUBLE_EQ(Utility::RoundToX(123456, 2), 120000);
    EXPECT_DOUBLE_EQ(Utility::RoundToX(99, 2), 99);
    EXPECT_DOUBLE_EQ(Utility::RoundToX(0, 2), 0);
    EXPECT_DOUBLE_EQ(Utility::RoundToXFromEnd(1.236, 2), 1.24);
    struct StepCase {
        double num, expected;
    };
    // Without a digit count the rounding step grows with the number: 12345 goes to the nearest
    // hundred (123.45 to 123, so 12300), 12345678 to the nearest thousand.
    const StepCase steps[] = {{12345, 12300}, {10000, 10000}, {9995, 10000}, {12345678, 12346000}, {12345678901, 12345680000},
                              {25, 20} /* half-way to even */};
    for (const auto& c : steps) EXPECT_DOUBLE_EQ(Utility::RoundToXFromEnd(c.num), c.expected) << c.num;

    EXPECT_EQ(Utility::Fib(10), 55);
    EXPECT_EQ(Utility::Fib(0), 0);
    EXPECT_EQ(Utility::Fib(-3), 0);
    EXPECT_EQ(Utility::Fib(1), 1);
    EXPECT_EQ(Utility::Fib(2), 1);
    EXPECT_EQ(Utility::Fac(0), 1);
    EXPECT_EQ(Utility::Fac(5), 120);
    // 20 is the largest argument whose factorial fits in a signed 64-bit integer.
    EXPECT_EQ(Utility::Fac(20), 2432902008176640000);
    // Unlike the % operator, a negative value wraps to the top of the range, and a length of 0
    // gives 0 instead of dividing by zero.
    EXPECT_EQ(Utility::Repeat(-1, 5), 4);
    EXPECT_EQ(Utility::Repeat(7, 0), 0);
    EXPECT_EQ(Utility::Repeat(7, 5), 2);
    // The result passes through float, so it equals 1.23f widened to double, which differs from
    // the double 1.23. The cut is toward zero for both signs.
    EXPECT_DOUBLE_EQ(Utility::Truncate2(1.239, 2), static_cast<double>(1.23f));
    EXPECT_DOUBLE_EQ(Utility::Truncate2(-1.239, 2), static_cast<double>(-1.23f));
}

TEST_F(UtilityTest, NumberFromString) {
    // Only the first run of digits counts: "007a9" stops at the letter and gives 7.
    EXPECT_EQ(Utility::GetNumberFromString("Level 12 (Clone)"), 12);
    EXPECT_EQ(Utility::GetNumberFromString("007a9"), 7);
    EXPECT_THROW(Utility::GetNumberFromString("none"), std::invalid_argument);
}

TEST_F(UtilityTest, LastExitTimeIsStoredAsTextUncached) {
    EXPECT_EQ(Utility::LastExitTime(), 0);
    Utility::SetLastExitTime(3913000000.5);
    EXPECT_EQ(engine::SettingsStore::Current().GetString("lastExitTime"), "3913000000.5");
    // Writing behind the helper's back shows that each read goes to the store and not to a
    // remembered value.
    engine::SettingsStore::Current().SetString("lastExitTime", "12");
    EXPECT_EQ(Utility::LastExitTime(), 12);
}

TEST_F(UtilityTest, ShuffleKeepsTheElements) {
    std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8};
    auto& same = Utility::ShuffleArray(a);
    EXPECT_EQ(&same, &a);
    // The shuffled order is random, so only the set of elements can be compared, after sorting.
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<int> empty;
    Utility::ShuffleArray(empty);
}
