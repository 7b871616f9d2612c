#include "uUdpProcessor.h"

#include <gtest/gtest.h>

namespace {

// Windows of this program broadcast (the card search, the direct
// connection); in the tests nothing may leave the machine, so every
// broadcast of this test program goes to 127.0.0.1.
class LoopbackBroadcast : public ::testing::Environment
{
public:
    void SetUp() override { UdpProcessor::SetBroadcastDestination(QStringLiteral("127.0.0.1")); }
};

[[maybe_unused]] const auto *const loopbackBroadcast = ::testing::AddGlobalTestEnvironment(new LoopbackBroadcast);

} // namespace
