/*
 * Turns the argument list into a CommandLine in one left-to-right pass, throwing
 * std::invalid_argument at the first bad flag or value. Parse picks the field for each flag and
 * lets a small helper step past the argument the flag consumes. Numeric values go through Number
 * or Seconds, which refuse trailing text and anything outside the caller's range. Rules that tie
 * two flags together are checked after the pass, so flag order does not matter to them.
 */
#include "engine/app/CommandLine.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/platform/http/CollectorUrl.h"
#include "engine/platform/http/HttpClient.h"

namespace engine {
namespace {
// A whole number within [min, max]; a number beyond the type is "out of range" as well.
template <typename T>
T Number(const std::string& flag, const std::string& v, T min = std::numeric_limits<T>::min(), T max = std::numeric_limits<T>::max()) {
    // from_chars takes no leading space or plus sign and stops at the first character it can't
    // use, so the text is a number only when the end pointer reaches its end: "12x" stops at the x
    // and is refused. An unsigned type takes no minus sign either, so a seed of -1 is "not a
    // number" rather than out of range.
    T out{};
    auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    bool whole = r.ptr == v.data() + v.size() && !v.empty();
    // Digits that overflow the type are still consumed to the end, which tells them from nonsense:
    // 99999999999 for an int goes on to the range message below, while 99999999999x gets "expects
    // a number".
    if (r.ec == std::errc::result_out_of_range && whole) out = v[0] == '-' ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    else if (r.ec != std::errc() || !whole) throw std::invalid_argument(flag + " expects a number, got '" + v + "'");
    if (r.ec == std::errc::result_out_of_range || out < min || out > max)
        throw std::invalid_argument(fmt::format("{} {} is out of range ({} to {})", flag, v, min, max));
    return out;
}

// A finite number within [min, max]: NaN and infinities never end a run, a frame time that
// small never advances one.
double Seconds(const std::string& flag, const std::string& v, double min, double max) {
    double out = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    bool whole = r.ptr == v.data() + v.size() && !v.empty();
    if (!whole || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        throw std::invalid_argument(flag + " expects a number, got '" + v + "'");
    // from_chars reads "inf" and "nan" as valid doubles, so they get this far. NaN compares false
    // with both bounds, and only isfinite stops it. A value a double can't hold, such as 1e999,
    // lands here through result_out_of_range.
    if (r.ec == std::errc::result_out_of_range || !std::isfinite(out) || out < min || out > max)
        throw std::invalid_argument(fmt::format("{} {} is out of range ({} to {} seconds)", flag, v, min, max));
    return out;
}
}  // namespace

// A new flag needs a branch in Parse as well as a line here. The defaults in the text are typed by
// hand and must follow the struct's initial values, such as 540x960 for width and height.
const char* CommandLine::Usage() {
    return "usage: tapstory [flags]\n"
           "  --headless            run without a window\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --fixed-dt S          fixed frame time in seconds (default 1/60 when headless)\n"
           "  --seed N              seed of the random source\n"
           "  --save-dir DIR        where progress is kept\n"
           "  --content DIR         content root (default: content)\n"
           "  --screenshot FILE     save the last frame as PNG\n"
           "  --autoplay            a bot plays through pointer input\n"
           "  --levels N            the bot stops after N finished levels\n"
           "  --levels-only         the bot keeps to the level loop (buys nothing)\n"
           "  --answer right|wrong|random   the bot's answers\n"
           "  --debug CLASS         turn on a class's debug lines (repeatable)\n"
           "  --verbose             every log line on the terminal (always all in log.txt in the save folder)\n"
           "  --check-content       validate the content tree and exit\n"
           "  --print-schema        write the content format's JSON Schema (draft 7) to standard output\n"
           "  --net-time-url URL    address asked for the network time\n"
           "  --size WxH            window size (default 540x960)\n"
           "  --fullscreen          fullscreen window\n"
           "  --scene NAME|INDEX    start this scene of the project instead of scene 0\n"
           "  --level N             start at catalogue level N on a temporary save (unless --save-dir)\n"
           "  --screenshots DIR     a picture at each change of game state or panel\n"
           "  --watch, --reload     reload content files when they change\n"
           "  --edit FILE           load a scene or template in edit mode (no play)\n"
           "  --run 'Node/Path:Script.Command'   run an authoring command (repeatable, with --edit)\n"
           "  --save                write the --edit file back after the commands\n"
           "  --format FILE         write a scene or template back in the saver's layout\n"
           "  --new-level [--from N]   write levels/levelK.json from level N's story (default: the last) and list it\n"
           "  --ads none|test       advert provider: none (no advert is ever ready) or a test advert\n"
           "  --events-url URL      send the event log to this collector (http or https; also the setting eventsUrl)\n"
           "  --help                this text\n";
}

// The first element is already read as a flag, so the caller must leave out the program's name. A
// flag given twice keeps its last value, except --debug and --run, which add to a list. --help
// does not end the pass: a bad flag after it still throws.
CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value so the loop does not read it as a flag; the reference a was bound
        // earlier and still names the flag in messages. The next argument is taken as it stands,
        // even with a leading dash, so --frames -5 reaches the range check.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--headless") c.headless = true;
        else if (a == "--frames") {
            c.frames = Number<int>(a, value(), 0);
        } else if (a == "--seconds") c.seconds = Seconds(a, value(), 0, kMaxSeconds);
        else if (a == "--fixed-dt") c.fixedDt = Seconds(a, value(), kMinFixedDt, kMaxFixedDt);
        else if (a == "--seed") c.seed = Number<unsigned long long>(a, value());
        else if (a == "--save-dir") c.saveDir = value();
        else if (a == "--content") {
            c.contentDir = value();
            // Kept apart from the path because "--content content" gives the same string as the
            // default, yet counts as named.
            c.contentDirGiven = true;
        }
        else if (a == "--screenshot") c.screenshot = value();
        else if (a == "--autoplay") c.autoplay = true;
        else if (a == "--levels") {
            c.levels = Number<int>(a, value(), 1);
        } else if (a == "--levels-only") c.levelsOnly = true;
        else if (a == "--answer") {
            c.answer = value();
            if (c.answer != "right" && c.answer != "wrong" && c.answer != "random")
                throw std::invalid_argument("--answer takes right, wrong or random");
        } else if (a == "--debug") c.debugClasses.push_back(value());
        else if (a == "--check-content") c.checkContent = true;
        else if (a == "--print-schema") c.printSchema = true;
        else if (a == "--net-time-url") {
            c.netTimeUrl = value();
            if (!HttpClient::IsHttpUrl(c.netTimeUrl))
                throw std::invalid_argument("--net-time-url expects an http or https URL, got '" + c.netTimeUrl + "'");
        } else if (a == "--fullscreen") c.fullscreen = true;
        else if (a == "--size") {
            std::string v = value();
            // Splits at the first x: 540x960 gives 540 and 960. In 540x960x2 the second part is
            // "960x2", and in x960 the first is empty; Number refuses both.
            size_t x = v.find('x');
            if (x == std::string::npos) throw std::invalid_argument("--size expects WxH, got '" + v + "'");
            c.width = Number<int>(a, v.substr(0, x), 1, kMaxSize);
            c.height = Number<int>(a, v.substr(x + 1), 1, kMaxSize);
        } else if (a == "--scene") {
            c.scene = value();
            if (c.scene.empty()) throw std::invalid_argument("--scene needs a scene name or index");
        } else if (a == "--level") {
            c.level = Number<int>(a, value(), 1);
        } else if (a == "--screenshots") c.screenshotsDir = value();
        else if (a == "--watch" || a == "--reload") c.watch = true;
        else if (a == "--verbose") c.verbose = true;
        else if (a == "--edit") c.edit = value();
        else if (a == "--format") {
            // The saver's own layout: load and save back, with no command.
            c.edit = value();
            // With edit filled as well, this meets the check after the loop that --save needs a
            // file. --edit shares the field, so the later of the two flags names the file.
            c.save = true;
        } else if (a == "--new-level") c.newLevel = true;
        else if (a == "--from") {
            // The minimum of 1 keeps 0 free to mean that --from was not given, which the last
            // check in Parse relies on.
            c.newLevelFrom = Number<int>(a, value(), 1);
        }
        else if (a == "--run") c.runCommands.push_back(value());
        else if (a == "--save") c.save = true;
        else if (a == "--ads") {
            c.ads = value();
            if (c.ads != "none" && c.ads != "test") throw std::invalid_argument("--ads takes none or test, got '" + c.ads + "'");
        } else if (a == "--events-url") {
            c.eventsUrl = value();
            // The URL may carry a password: the message names the flag, not the value.
            if (!HttpClient::IsHttpUrl(c.eventsUrl)) throw std::invalid_argument("--events-url expects an http or https URL");
            // An empty reason lets the URL through.
            if (std::string why = CollectorUrl::CleartextSecret(c.eventsUrl); !why.empty())
                throw std::invalid_argument("--events-url is refused: " + why);
        } else if (a == "--help" || a == "-h") c.help = true;
        else throw std::invalid_argument("unknown flag '" + a + "'");
    }
    // Checked once all flags are read, so --save may come before --edit.
    if (c.edit.empty() && (!c.runCommands.empty() || c.save)) throw std::invalid_argument("--run and --save need --edit FILE");
    if (c.newLevelFrom && !c.newLevel) throw std::invalid_argument("--from goes with --new-level");
    return c;
}

}  // namespace engine
