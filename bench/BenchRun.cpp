/*
 * Merges the benchmarks' default run options with the command line, and keeps the values that
 * benchmarks record for the summaries. The main function builds Settings from argv first, passes
 * the extended arguments to Google Benchmark, and hands the settings to each registration. While
 * running, benchmarks append to one locked map under string keys; afterwards the summaries read
 * medians and maxima back under the same keys.
 */
#include "BenchRun.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>

namespace benchrun
{
Settings Settings::fromCommandLine (int argc, char** argv)
{
    Settings s;
    s.repetitions = defaultRepetitions;
    s.aggregatesOnly = true;
    s.interleave = true;

    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg (argv[i]);

        // Only the flag's prefix is matched, so any value counts as the user's choice: with
        // --benchmark_repetitions=3 this becomes 0 and apply() leaves the flag in force.
        if (arg.starts_with ("--benchmark_repetitions"))
            s.repetitions = 0;
        else if (arg.starts_with ("--benchmark_report_aggregates_only")
                 || arg.starts_with ("--benchmark_display_aggregates_only"))
            s.aggregatesOnly = false;
        else if (arg.starts_with ("--benchmark_enable_random_interleaving"))
            s.interleave = false;
        else if (arg.starts_with ("--benchmark_format=") && arg != "--benchmark_format=console")
            s.summaryToStderr = true; // keeps stdout machine-readable
    }

    return s;
}

std::vector<char*> Settings::arguments (int argc, char** argv) const
{
    // Static, because the returned vector holds a pointer to it, and not const, because the
    // arguments are char*.
    static char interleaveFlag[] = "--benchmark_enable_random_interleaving=true";

    std::vector<char*> args (argv, argv + argc);

    // Goes in just after the program name, which has to stay first, so argc must be at least 1.
    if (interleave)
        args.insert (args.begin() + 1, interleaveFlag);

    // Ends the list as argv ends; the caller subtracts this entry from its argument count.
    args.push_back (nullptr);
    return args;
}

void Settings::apply (benchmark::internal::Benchmark& b) const
{
    if (repetitions > 0)
        b.Repetitions (repetitions);

    if (aggregatesOnly)
        b.ReportAggregatesOnly (true);
}

//==============================================================================
namespace
{
// Not recursive: median() and maximum() reach the map only through values(), and must not hold the
// lock themselves when they call it.
std::mutex storeLock;

std::map<std::string, std::vector<double>>& store()
{
    static std::map<std::string, std::vector<double>> s;
    return s;
}
} // namespace

void record (const std::string& key, double value)
{
    const std::scoped_lock sl (storeLock);
    store()[key].push_back (value);
}

std::vector<double> values (const std::string& key)
{
    const std::scoped_lock sl (storeLock);
    // Looks up with find, so asking for a key that was never recorded does not create it.
    const auto found = store().find (key);
    return found != store().end() ? found->second : std::vector<double>{};
}

std::optional<double> median (const std::string& key)
{
    auto v = values (key);

    if (v.empty())
        return {};

    std::sort (v.begin(), v.end());
    // An even count averages the middle two: for 1, 2, 3, 4, mid is 2 and the result is 2.5.
    const auto mid = v.size() / 2;
    return v.size() % 2 == 1 ? v[mid] : 0.5 * (v[mid - 1] + v[mid]);
}

std::optional<double> maximum (const std::string& key)
{
    const auto v = values (key);

    if (v.empty())
        return {};

    return *std::max_element (v.begin(), v.end());
}

std::string percent (const std::optional<double>& fraction, int decimals)
{
    if (! fraction.has_value())
        return "-";

    char text[64];
    std::snprintf (text, sizeof (text), "%.*f %%", decimals, 100.0 * *fraction);
    return text;
}

std::string number (const std::optional<double>& value, int decimals)
{
    if (! value.has_value())
        return "-";

    char text[64];
    std::snprintf (text, sizeof (text), "%.*f", decimals, *value);
    return text;
}
} // namespace benchrun
