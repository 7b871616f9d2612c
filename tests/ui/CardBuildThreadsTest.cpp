#include "CardRoadTestSupport.h"

#include "RCFBinaryFile.h"
#include "uProtocolManager.h"

#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace CardRoadTest;

namespace {

// Every message Qt writes while it lives, from any thread.
class CapturedQtMessages
{
public:
    CapturedQtMessages()
    {
        current = this;
        m_previous = qInstallMessageHandler(&CapturedQtMessages::handle);
    }
    ~CapturedQtMessages()
    {
        qInstallMessageHandler(m_previous);
        current = nullptr;
    }
    CapturedQtMessages(const CapturedQtMessages &) = delete;
    CapturedQtMessages &operator=(const CapturedQtMessages &) = delete;

    QStringList matching(const QString &part)
    {
        QMutexLocker locker(&m_lock);
        return m_messages.filter(part);
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (CapturedQtMessages *self = current) {
            QMutexLocker locker(&self->m_lock);
            self->m_messages.append(text);
        }
    }

    static inline CapturedQtMessages *current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QMutex m_lock;
    QStringList m_messages;
};

const QString ForeignThreadTimer = QStringLiteral("QBasicTimer can only be used with threads started with QThread");

// Long texts in several regions, a region of every item kind and the time
// kinds, so that the build shares them out among its helper threads and
// lays documents out on them.
ProjectRecipe manyTextRegions()
{
    ProjectRecipe recipe;
    recipe.width = 512;
    recipe.texts.clear();
    for (int i = 0; i < 8; ++i)
        recipe.texts.append(QStringLiteral("Region %1: ").arg(i)
                            + QStringLiteral("ABCDEFGH 12345678\\par ").repeated(400));
    return recipe;
}

QList<const IBuffer *> buffersOf(const RCFBinaryFile::Buffers &members)
{
    QList<const IBuffer *> buffers;
    for (const auto &member : members)
        buffers.append(member.get());
    return buffers;
}

} // namespace

// The content a send or a USB export builds is made on helper threads that
// lay text documents out; a document starts Qt timers, which a thread Qt
// does not run cannot have (Qt warns, and the timers never run).
TEST(CardBuildThreads, ASendOverLoopbackAndAUsbBuildLeaveNoForeignThreadTimerWarning)
{
    TestSupport::expectPinnedFontAvailable();
    Environment environment;
    SimulatedCard card;
    const ScopedPictureLibrary pictures;
    ProjectRecipe recipe = manyTextRegions();
    recipe.addRegions = addEveryItemKind;
    recipe.timeKinds = true;
    recipe.setUpSign = [&card](TMonitorInfo &sign) {
        CommTest::connectToCard(sign.CommunicationParameter(), card, CommTest::Line::Udp);
    };
    Project project(environment, recipe);
    CapturedQtMessages messages;

    // The send: built and sent on a worker thread, as the send window does.
    // Its status comes back through an atomic: the thread's end, which
    // isFinished() reports, is ordered under Qt's locks that a thread
    // sanitizer cannot see.
    std::atomic<int> sendStatus{-1};
    QThread *sender = QThread::create([&] {
        const RCFBinaryFile content(project.display(), BuildContext::CardWordOrder);
        ProtocolManager manager;
        const std::uint8_t status = manager.SendProgramBuffers(project.sign(), pcProgramFile, content.Names(),
                                                               buffersOf(content.Members()))
                                        ->Status;
        sendStatus.store(status, std::memory_order_release);
    });
    sender->start();
    ASSERT_TRUE(waitUntil("the send thread to end", [&] { return sender->isFinished(); }));
    delete sender;
    EXPECT_EQ(sendStatus.load(std::memory_order_acquire), int(rcSuccess));

    // The USB export's build: both word orders.
    const RCFBinaryFile usbContent(project.display(), BuildContext::BothWordOrders);
    EXPECT_FALSE(usbContent.Names().isEmpty());

    EXPECT_EQ(messages.matching(ForeignThreadTimer), QStringList());
}
