#include "RCFBinaryFile.h"

#include "ACFBinaryFile.h"
#include "BCFBinaryFile.h"
#include "CCFBinaryFile.h"
#include "DataStructBinaryWriter.h"
#include "MessageText.h"
#include "PCFBinaryFile.h"
#include "QvError.h"
#include "TypeMatrixPickerManager.h"
#include "uBinaryMatrixInfo.h"
#include "uDataConverts.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <memory>
#include <thread>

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
    throw MessageError("Comm.UnsupportedRegionKind", "不支持的区域类型。");
}

int threadsToUse(int threads, std::size_t jobs)
{
    const int wanted = threads > 0 ? threads : QThread::idealThreadCount();
    return int(std::min<std::size_t>(std::size_t(std::max(1, wanted)), jobs));
}

// Threads that help one build at a time and wait for the next in between.
// They live as long as the application: Qt keeps font engines, loaded glyphs
// and their advances per thread, and a thread made for one build would load
// all of them again, which took longer than the build. They are Qt's own
// threads: a text document laid out on them starts timers, which a thread
// Qt did not start cannot have (Qt then warns at every build).
//
// Nothing a build does waits on a lock: a thread put to sleep on a busy or
// virtual machine may wait milliseconds for a core once woken, as long as
// a region takes. A build wakes its helpers with one call and hands them
// the work through atomics; a helper that wakes after the build closed
// finds nothing to do.
class HelperThreads
{
public:
    // Runs `work` on up to `count` helpers as they wake; work() must hand
    // out its parts itself, so that any number of helpers may share it.
    template <typename Work>
    void open(int count, const Work &work)
    {
        count = addThreads(count);
        m_work.store(+[](const void *w) { (*static_cast<const Work *>(w))(); }, std::memory_order_relaxed);
        m_workObject.store(&work, std::memory_order_relaxed);
        m_seats.store(std::uint32_t(count), std::memory_order_relaxed);
        m_state.store(0, std::memory_order_release);
        m_generation.fetch_add(1, std::memory_order_release);
        m_generation.notify_all();
    }

    // No helper joins any more; waits for those that did.
    void close()
    {
        std::uint32_t state = m_state.fetch_or(Closed, std::memory_order_acq_rel) | Closed;
        // The caller has done its share: the helpers still at work are
        // nearly done, and sleeping would add a wake-up to the build.
        const auto spinUntil = std::chrono::steady_clock::now() + SpinBeforeSleeping;
        while (state != Closed) {
            if (std::chrono::steady_clock::now() < spinUntil)
                std::this_thread::yield();
            else
                m_state.wait(state, std::memory_order_acquire);
            state = m_state.load(std::memory_order_acquire);
        }
    }

    // Ends every helper; no build may be open. Afterwards the helpers touch
    // nothing of this object.
    void end()
    {
        m_ending.store(true, std::memory_order_relaxed);
        m_generation.fetch_add(1, std::memory_order_release);
        m_generation.notify_all();
        // The join: QThread::wait() orders the helpers' ends as well, but
        // under Qt's own locks, which a thread sanitizer cannot see.
        for (std::uint32_t running = m_running.load(std::memory_order_acquire); running != 0;
             running = m_running.load(std::memory_order_acquire))
            m_running.wait(running, std::memory_order_acquire);
        for (const std::unique_ptr<QThread> &thread : m_threads)
            thread->wait();
        m_threads.clear();
    }

private:
    static constexpr std::uint32_t Closed = 1u << 31;
    static constexpr std::chrono::microseconds SpinBeforeSleeping{2000};

    // The helpers there are, up to `count`: a thread the system refuses
    // leaves its share to the others and the caller.
    int addThreads(int count)
    {
        while (int(m_threads.size()) < count) {
            const std::uint32_t seen = m_generation.load(std::memory_order_acquire);
            std::unique_ptr<QThread> thread(QThread::create([this, seen] { help(seen); }));
            m_running.fetch_add(1, std::memory_order_relaxed);
            thread->start();
            if (!thread->isRunning() && !thread->isFinished()) {
                m_running.fetch_sub(1, std::memory_order_relaxed);
                break; // the system refused it
            }
            m_threads.push_back(std::move(thread));
        }
        return std::min(count, int(m_threads.size()));
    }

    void help(std::uint32_t seen)
    {
        for (;;) {
            m_generation.wait(seen, std::memory_order_acquire);
            seen = m_generation.load(std::memory_order_acquire);
            if (m_ending.load(std::memory_order_relaxed))
                break;
            if (!join())
                continue;
            m_work.load(std::memory_order_relaxed)(m_workObject.load(std::memory_order_relaxed));
            leave();
        }
        // The last this helper touches: end() joins on the count. The
        // notification reads nothing of this object, and end() waits for
        // the threads themselves too before it may free it.
        if (m_running.fetch_sub(1, std::memory_order_release) == 1)
            m_running.notify_all();
    }

    // A seat at the open build, if it has one left.
    bool join()
    {
        std::uint32_t state = m_state.load(std::memory_order_acquire);
        do {
            if ((state & Closed) || state >= m_seats.load(std::memory_order_relaxed))
                return false;
        } while (!m_state.compare_exchange_weak(state, state + 1, std::memory_order_acquire));
        return true;
    }

    void leave()
    {
        if (m_state.fetch_sub(1, std::memory_order_acq_rel) - 1 == Closed)
            m_state.notify_one();
    }

    std::vector<std::unique_ptr<QThread>> m_threads;
    std::atomic<std::uint32_t> m_generation{0};
    std::atomic<bool> m_ending{false};
    // The helpers started and not yet ended.
    std::atomic<std::uint32_t> m_running{0};
    // Closed, or the number of helpers at the open build's work.
    std::atomic<std::uint32_t> m_state{Closed};
    std::atomic<std::uint32_t> m_seats{0};
    std::atomic<void (*)(const void *)> m_work{nullptr};
    std::atomic<const void *> m_workObject{nullptr};
};

// Held by the build that has the helpers.
std::mutex helpersTaken;
HelperThreads *helperThreads = nullptr;

void endHelpers()
{
    std::lock_guard taken(helpersTaken);
    if (helperThreads)
        helperThreads->end(); // the helpers end with the fonts they hold
    delete helperThreads;
    helperThreads = nullptr;
}

// The helpers of one build: none while another build has them, which then
// uses every core anyway.
class HelperCrew
{
public:
    HelperCrew() : m_taken(helpersTaken, std::try_to_lock)
    {
        if (m_taken && !helperThreads) {
            helperThreads = new HelperThreads;
            // Ended with the application, while the fonts they hold are still there.
            qAddPostRoutine(endHelpers);
        }
    }
    HelperCrew(const HelperCrew &) = delete;
    HelperCrew &operator=(const HelperCrew &) = delete;

    // Waits for the helpers that joined: what they use ends with the build.
    ~HelperCrew()
    {
        if (m_open)
            helperThreads->close();
    }

    // Starts `work` on up to `count` helpers.
    template <typename Work>
    void start(int count, const Work &work)
    {
        if (!m_taken)
            return;
        helperThreads->open(count, work);
        m_open = true;
    }

private:
    std::unique_lock<std::mutex> m_taken;
    bool m_open = false;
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

    // The programs whose dynamic background the sign's card model cannot show.
    const QStringList &LeftOutBackgrounds() const { return m_leftOutBackgrounds; }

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
            if (program->GetDynamicBackgroundEnabled()) {
                // A project made for another card may hold one; this card cannot show it.
                if (!m_context.AllowsDynamicBackground())
                    m_leftOutBackgrounds.append(program->GetName());
                else if (!made([&] { return backgroundFile(*program); }))
                    return;
            }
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
        HelperCrew crew;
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
    QStringList m_leftOutBackgrounds;
};

RCFBinaryFile::RCFBinaryFile(const BinaryFilesManager &files) : BinaryFileBase("RCF", 2), m_files(files)
{
}

RCFBinaryFile::RCFBinaryFile(TLedFactory &display, BuildContext::Variants variants, int threads) : RCFBinaryFile()
{
    const BuildContext context(display.MonitorInfo(), variants);
    m_files = context.Files();
    DisplayBuild build(*this, display, context);
    for (Member &member : build.members(threads))
        addMember(std::move(member));
    m_leftOutBackgrounds = build.LeftOutBackgrounds();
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
