#pragma once
// The analytics service's client: initialisation and progression events, each written to the
// event log (sink "analytics"), which keeps them and sends them to the collector when one is set.
#include <string_view>

class AnalyticsSdk {
public:
    enum class Status { Start, Complete, Fail };

    static void Initialize();
    static bool IsInitialized() { return initialized_; }
    static void ProgressionEvent(Status status, std::string_view progression);
    static std::string_view StatusName(Status s);

private:
    friend struct AnalyticsSdkReset;
    static inline bool initialized_ = false;
};
