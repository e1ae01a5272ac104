/*
 * Keeps this process's arrival listeners, keyed by profile file key and folder, and defers arrival
 * news until it is saved. Add returns a Subscription whose deleter removes the listener. Fire
 * copies the matching callbacks under the lock and calls them outside it, so a listener may
 * subscribe or unsubscribe. While a change is open, Arrived and WhenSaved queue their work on the
 * change instead.
 */
#include "platform/mailstore/profile_impl.h"

namespace mailstore {

ArrivalHub& ArrivalHub::Instance() {
    static ArrivalHub hub;
    return hub;
}

Subscription ArrivalHub::Add(const std::string& file, Id folder, std::function<void(Id)> fn) {
    std::lock_guard lock(mutex_);
    auto key = next_++;
    listeners_[key] = Listener{file, folder, std::move(fn)};
    // The heap key lives as long as the last Subscription copy; its deleter unregisters it.
    return Subscription(new std::uint64_t(key), [](void* p) {
        auto* k = static_cast<std::uint64_t*>(p);
        ArrivalHub::Instance().Remove(*k);
        delete k;
    });
}

void ArrivalHub::Fire(const std::string& file, Id folder, Id item) {
    std::vector<std::function<void(Id)>> calls;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, l] : listeners_) {
            // Matching on the file key lets every object open on one file hear the same arrivals.
            if (l.folder == folder && l.file == file) {
                calls.push_back(l.fn);
            }
        }
    }
    for (const auto& fn : calls) {
        fn(item);
    }
}

void ArrivalHub::Remove(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    listeners_.erase(key);
}

void Profile::Impl::Arrived(Id folder, Id item) {
    {
        std::lock_guard lock(mutex);
        if (changeOpen) {
            whenSaved.push_back(
                [key = hubKey, folder, item] { ArrivalHub::Instance().Fire(key, folder, item); });
            return;
        }
    }
    ArrivalHub::Instance().Fire(hubKey, folder, item);
}

void Profile::WhenSaved(std::function<void()> saved, std::function<void()> undone) {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->changeOpen) {
            impl_->whenSaved.push_back(std::move(saved));
            impl_->whenUndone.push_back(std::move(undone));
            return;
        }
    }
    saved();
}

Subscription Profile::OnItemArrived(Id folder, std::function<void(Id item)> fn) {
    return ArrivalHub::Instance().Add(impl_->hubKey, folder, std::move(fn));
}

}  // namespace mailstore
