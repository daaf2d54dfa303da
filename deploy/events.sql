-- The game's events, one row per event line. A batch that arrives twice (a game killed while
-- it was being sent sends it again) has the same ids: the replacing merge tree keeps one row
-- per id, and SELECT ... FINAL sees each event once even before the merge has run.
CREATE TABLE IF NOT EXISTS events
(
    id     String,   -- install id and sequence number: unique per event of an install
    seq    UInt64,   -- sequence number within the install, in the order the events happened
    run    String,   -- new at each start of the game
    time   String,   -- ISO-8601 UTC with milliseconds, as the game's clock had it
    sink   String,   -- analytics, social, ads
    kind   String,   -- progression, app_event, sdk, rewarded, interstitial
    name   String,   -- level3, Started level 3, level_reward_x3, ...
    status String    -- start, complete, fail; requested, watched, closed, ...; empty for app events
)
ENGINE = ReplacingMergeTree()
ORDER BY id;
