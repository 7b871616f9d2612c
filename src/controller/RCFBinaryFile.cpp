#include "RCFBinaryFile.h"

#include "ACFBinaryFile.h"
#include "BCFBinaryFile.h"
#include "CCFBinaryFile.h"
#include "DataStructBinaryWriter.h"
#include "LanguageHandler.h"
#include "PCFBinaryFile.h"
#include "QvError.h"
#include "TypeMatrixPickerManager.h"
#include "uBinaryMatrixInfo.h"
#include "uDataConverts.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace {

// How a region kind reaches the card: its matrix maker and its region file.
struct RegionFileKind
{
    MatrixType matrixType;
    std::unique_ptr<BinaryFileBase> (*makeFile)(const BinaryMatrixInfo *description);
};

template <typename File>
std::unique_ptr<BinaryFileBase> makeFile(const BinaryMatrixInfo *description)
{
    return std::make_unique<File>(description);
}

RegionFileKind regionFileKind(RegionType kind)
{
    switch (kind) {
    case rtText: return {mtText, makeFile<TeleTextACFBinaryFile>};
    case rtPicture: return {mtTeleText, makeFile<TeleTextACFBinaryFile>};
    case rtClock: return {mtClock, makeFile<ClockACFBinaryFile>};
    case rtWatch: return {mtDial, makeFile<DialACFBinaryFile>};
    case rtFlashText: return {mtDynamicText, makeFile<DynamicTextACFBinaryFile>};
    case rtTiming: return {mtTiming, makeFile<TimingACFBinaryFile>};
    case rtTempreture: return {mtTempreture, makeFile<TempretureACFBinaryFile>};
    }
    throw QvError(TLanguageHandler::Instance().GetMessage(QStringLiteral("Comm.UnsupportedRegionKind"),
                                                          QStringLiteral("不支持的区域类型。")));
}

int threadsToUse(int threads, std::size_t jobs)
{
    const int wanted = threads > 0 ? threads : QThread::idealThreadCount();
    return int(std::min<std::size_t>(std::size_t(std::max(1, wanted)), jobs));
}

// The helpers of every build live as long as the application: Qt keeps font
// engines, loaded glyphs and their advances per thread, and a thread made for
// one build would load all of them again, which took longer than the build.
std::mutex helperPoolLock;
QThreadPool *helperPool = nullptr;

void endHelpers()
{
    std::lock_guard locker(helperPoolLock);
    delete helperPool; // waits for the helpers, which end with what they hold
    helperPool = nullptr;
}

QThreadPool &helpers(int wanted)
{
    std::lock_guard locker(helperPoolLock);
    if (!helperPool) {
        helperPool = new QThreadPool;
        helperPool->setExpiryTimeout(-1);
        // Ended with the application, while the fonts they hold are still there.
        qAddPostRoutine(endHelpers);
    }
    helperPool->setMaxThreadCount(std::max(helperPool->maxThreadCount(), wanted));
    return *helperPool;
}

// What the helpers of every build report back to their build, under a lock
// of the C++ library that exists before any build: taking and leaving it
// also hands what a build made before its helpers start to them, and what
// they made back to the build, in a way ThreadSanitizer sees (the locks
// inside Qt's pool order the same, unseen by it).
std::mutex crewLock;
std::condition_variable crewChanged;

// The helpers of one build.
class HelperCrew
{
public:
    explicit HelperCrew(QThreadPool &pool) : m_pool(pool) {}
    HelperCrew(const HelperCrew &) = delete;
    HelperCrew &operator=(const HelperCrew &) = delete;

    // Waits for the helpers that have started: what they use ends with the
    // build. Those not started yet (the pool busy with another build, or a
    // thread slow to wake) are taken back; the build has done their share.
    ~HelperCrew()
    {
        for (const std::unique_ptr<QRunnable> &job : m_jobs) {
            if (m_pool.tryTake(job.get()))
                changeRunning(-1);
        }
        std::unique_lock locker(crewLock);
        crewChanged.wait(locker, [this] { return m_running == 0; });
    }

    // Starts `work` on `count` helpers, each as soon as the pool has one free.
    template <typename Work>
    void start(int count, Work &work)
    {
        for (int i = 0; i < count; ++i) {
            changeRunning(+1);
            m_jobs.emplace_back(QRunnable::create([this, &work] {
                changeRunning(0);
                work();
                changeRunning(-1);
            }));
            m_jobs.back()->setAutoDelete(false);
            m_pool.start(m_jobs.back().get());
        }
    }

private:
    // Notifies under the lock: once the last helper lets go of it, the build
    // may end and the crew with it.
    void changeRunning(int by)
    {
        std::lock_guard locker(crewLock);
        m_running += by;
        crewChanged.notify_all();
    }

    QThreadPool &m_pool;
    std::vector<std::unique_ptr<QRunnable>> m_jobs;
    int m_running = 0;
};

} // namespace

// One display's members in the making. The program list and the program files
// are made first, one after another, because a program file names the files
// of its regions; the region files, nearly all of the work, are then made
// concurrently, each thread with makers of its own. Every member keeps its
// place in the card's order, and so does a failure: what is raised is the
// failure that a build one member after another would have met first.
class RCFBinaryFile::DisplayBuild
{
public:
    DisplayBuild(const RCFBinaryFile &container, TLedFactory &display, const BuildContext &context)
        : m_container(container), m_display(display), m_context(context)
    {
    }

    std::vector<Member> members(int threads)
    {
        planMembers();
        makeRegionFiles(threads);
        std::vector<Member> members;
        for (Slot &slot : m_slots) {
            if (slot.failure)
                std::rethrow_exception(slot.failure);
            if (slot.member.first)
                members.push_back(std::move(slot.member));
        }
        return members;
    }

private:
    // A member in the card's order: made, failed, or a region file to be made.
    struct Slot
    {
        Member member;
        TRegionInfo *region = nullptr;
        std::exception_ptr failure;
    };

    // The program list, the program files and the places of the region
    // files; stops at the first failure, after which nothing would be made.
    void planMembers()
    {
        m_display.CcfFileName = QStringLiteral("ALL.ccf");
        if (!made([&] {
                CCFBinaryFile programList(m_display);
                return m_container.makeMember(programList, m_display.CcfFileName);
            }))
            return;
        for (TProgramInfo *program : m_display.Programs()) {
            if (!made([&] {
                    PCFBinaryFile programFile(m_context, m_display, *program);
                    return m_container.makeMember(programFile, program->PcfFileName);
                }))
                return;
            if (program->GetDynamicBackgroundEnabled() && !made([&] { return backgroundFile(*program); }))
                return;
            for (TRegionInfo *region : program->Regions()) {
                if (!region->Empty)
                    m_slots.push_back({{region->AcfFileName, nullptr, nullptr}, region, nullptr});
            }
        }
    }

    template <typename Make>
    bool made(Make make)
    {
        Slot slot;
        try {
            slot.member = make();
        } catch (...) {
            slot.failure = std::current_exception();
        }
        const bool succeeded = !slot.failure;
        m_slots.push_back(std::move(slot));
        return succeeded;
    }

    // None when the program's background gives no description.
    Member backgroundFile(TProgramInfo &program) const
    {
        TypeMatrixPickerManager picker(m_context);
        const std::unique_ptr<BinaryMatrixInfo> description = picker.MakeMatrixInfo(mtDynamicBackground, program);
        if (!description)
            return {};
        BCFBinaryFile file(description.get());
        return m_container.makeMember(file, program.BcfFileName);
    }

    void makeRegionFiles(int threads)
    {
        std::vector<Slot *> regions;
        for (Slot &slot : m_slots) {
            if (slot.region)
                regions.push_back(&slot);
        }
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> firstFailure{regions.size()};
        const auto work = [&] {
            TypeMatrixPickerManager picker(m_context);
            for (std::size_t i = next++; i < regions.size(); i = next++) {
                // A region after a failed one would never have been made.
                if (i > firstFailure)
                    continue;
                try {
                    regionFile(*regions[i], picker);
                } catch (...) {
                    regions[i]->failure = std::current_exception();
                    for (std::size_t known = firstFailure; i < known && !firstFailure.compare_exchange_weak(known, i);)
                        ;
                }
            }
        };
        const int wanted = threadsToUse(threads, regions.size()) - 1;
        if (wanted <= 0) {
            work();
            return;
        }
        HelperCrew crew(helpers(wanted));
        crew.start(wanted, work);
        work();
    }

    void regionFile(Slot &slot, TypeMatrixPickerManager &picker) const
    {
        const RegionFileKind kind = regionFileKind(slot.region->Kind);
        const std::unique_ptr<BinaryMatrixInfo> description = picker.MakeMatrixInfo(kind.matrixType, *slot.region);
        const std::unique_ptr<BinaryFileBase> file = kind.makeFile(description.get());
        slot.member = m_container.makeMember(*file, slot.member.name);
    }

    const RCFBinaryFile &m_container;
    TLedFactory &m_display;
    const BuildContext &m_context;
    std::vector<Slot> m_slots;
};

RCFBinaryFile::RCFBinaryFile(const BinaryFilesManager &files) : BinaryFileBase("RCF", 2), m_files(files)
{
}

RCFBinaryFile::RCFBinaryFile(TLedFactory &display, BuildContext::Variants variants, int threads) : RCFBinaryFile()
{
    const BuildContext context(display.MonitorInfo(), variants);
    m_files = context.Files();
    for (Member &member : DisplayBuild(*this, display, context).members(threads))
        addMember(std::move(member));
}

RCFBinaryFile::Member RCFBinaryFile::makeMember(BinaryFileBase &file, const QString &name) const
{
    Member member{name, nullptr, nullptr};
    if (!MakesBothVariants()) {
        file.SetBigEndianWords(m_files.BigEndianWords);
        member.first = file.MakeBuffer();
        return member;
    }
    file.SetBigEndianWords(1);
    member.first = file.MakeBuffer();
    file.SetBigEndianWords(0);
    member.second = file.MakeBuffer();
    return member;
}

void RCFBinaryFile::addMember(Member member)
{
    AddMemberBuffer(std::move(member.first), member.name);
    if (member.second) {
        member.second->Flip();
        m_secondMembers.push_back(std::move(member.second));
    }
}

void RCFBinaryFile::AddMemberFile(BinaryFileBase &file, const QString &name)
{
    addMember(makeMember(file, name));
}

void RCFBinaryFile::AddMemberBuffer(std::unique_ptr<IBuffer> buffer, const QString &name)
{
    buffer->Flip();
    setLength(Length() + buffer->Size() + EntrySize);
    m_members.push_back(std::move(buffer));
    m_names.append(name);
}

std::int64_t RCFBinaryFile::GetContentSize() const
{
    std::int64_t size = 0;
    for (const std::unique_ptr<IBuffer> &member : m_members)
        size += member->Size();
    return size;
}

void RCFBinaryFile::WriteBody(IBuffer &buffer)
{
    const Buffers &members = MakesBothVariants() && UseSecondMembers ? m_secondMembers : m_members;
    if (members.size() != std::size_t(m_names.size()))
        throw QvError(QStringLiteral("RCF file: %1 members, %2 names").arg(members.size()).arg(m_names.size()));

    buffer.PutWord(narrowCardWord(m_names.size(), "FileCount"));
    QList<int> entryPositions;
    for (const QString &name : m_names) {
        entryPositions.append(buffer.Position());
        DataStructBinaryWriter::WriteFileEntry(buffer, InitFileEntryPara(DataStructBinaryWriter::ToFixedName(name)));
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        PatchOffset(buffer, entryPositions.at(qsizetype(i)));
        const std::unique_ptr<IBuffer> view = members[i]->Duplicate();
        view->Rewind();
        buffer.PutBuffer(*view);
    }
}

void RCFBinaryFile::ReadBody(IBuffer &)
{
    raiseNotImplemented();
}
