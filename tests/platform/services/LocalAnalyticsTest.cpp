// The local analytics backend itself (behind the services' interfaces).

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/core/NoThreads.h"
#include "platform/services/Backends_internal.h"
#include "platform/services/LocalEventSink.h"

TEST(LocalAnalytics, WithoutThreadsTheStartUpCheckAnswersBeforeItReturns) {
    NoThreads noThreads;
    auto analytics =
        engine::services::MakeLocalAnalytics(nullptr, std::make_shared<engine::services::LocalEventSink>(""));
    std::optional<engine::services::DependencyStatus> status;
    // Capturing `status` by reference relies on the callback running before this call returns,
    // with `noThreads` alive around it. Had it not run by then, the optional would be empty, which
    // equals no status, and the check would fail.
    analytics->CheckAndFixDependenciesAsync([&](engine::services::DependencyStatus s) { status = s; });
    EXPECT_EQ(status, engine::services::DependencyStatus::Available);
}
