#pragma once
// A list of parameterless callbacks (the game's events). Listeners added while the list runs
// are called from the next Invoke on; listeners removed while it runs are not called.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CallbackList {
public:
    using Id = uint64_t;

    Id AddListener(std::function<void()> fn) {
        entries_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void RemoveListener(Id id) {
        for (auto& e : entries_)
            if (e.id == id) e.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) e.fn = nullptr;
        if (depth_ == 0) entries_.clear();
    }
    void Invoke() {
        ++depth_;
        size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i)
            if (entries_[i].fn) {
                auto fn = entries_[i].fn;  // a listener may remove itself
                fn();
            }
        if (--depth_ == 0) Compact();
    }
    size_t size() const {
        size_t n = 0;
        for (auto& e : entries_) n += e.fn ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        Id id;
        std::function<void()> fn;
    };
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
    }
    std::vector<Entry> entries_;
    Id lastId_ = 0;
    int depth_ = 0;
};
