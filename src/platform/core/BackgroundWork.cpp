/*
 * Decides in which frame a background job's result is taken in: by readiness, by frame count, or
 * by allowances that Allow grants and EndFrame clears.
 */
#include "platform/core/BackgroundWork.h"

namespace engine {

bool BackgroundWork::MayTake(BackgroundJob job, uint64_t startedFrame, uint64_t frame, bool ready) {
    bool take = false;
    switch (mode_) {
        case BackgroundMode::Real:
            take = ready;
            break;
        case BackgroundMode::Stepped:
            // `ready` is ignored: a job started in frame 10 is refused in 10 and granted from 11
            // on.
            take = frame > startedFrame;
            break;
        case BackgroundMode::Replayed: {
            int& n = allowed_[static_cast<size_t>(job)];
            take = n > 0;
            if (take) --n;
            break;
        }
    }
    if (take && capture_) taken_.push_back(job);
    return take;
}

void BackgroundWork::Allow(BackgroundJob job) {
    allowed_[static_cast<size_t>(job)]++;
}

void BackgroundWork::EndFrame() {
    for (int& n : allowed_) {
        unused_ += n;
        n = 0;
    }
}

}  // namespace engine
