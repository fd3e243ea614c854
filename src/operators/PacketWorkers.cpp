/*
 * Moves the packets of a plan on several threads, each with its own connections, query and mover.
 * MovePacketsInParallel builds the workers first, sets the number running and then starts them;
 * each worker draws an index from a shared counter, moves that packet and stores its outcome under
 * the mutex. The calling thread walks the plan in order, waits for each outcome, logs it and adds
 * it to the totals. A failed packet raises the halt flag, and the first failure is thrown again
 * only after the workers are joined and the report is written.
 */
#include "operators/PacketWorkers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "move/AccessMover.h"
#include "move/MoveProgress.h"
#include "move/RejectFile.h"
#include "operators/MoveReport.h"
#include "operators/OperatorSupport.h"
#include "util/Format.h"

namespace tarlic {

namespace {

// What one packet came to.
struct Outcome {
  bool ended = false;  // moved, or failed
  bool moved = false;
  double seconds = 0;
  TMoveCounts counts;
  std::vector<std::string> problems;
  std::vector<std::string> keyFields;
  std::exception_ptr failure;
};

// The queue and the outcomes the workers share with the waiting thread.
struct Shared {
  explicit Shared(const PacketJob& j) : job(j) {}
  const PacketJob& job;
  std::atomic<size_t> next{0};
  std::atomic<bool> halt{false};
  // Guards outcomes, running and first while workers run; next and halt are atomic and are read
  // without it.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Outcome> outcomes;
  int running = 0;
  // The failure that came first, which stopped the others: theirs only say so.
  std::exception_ptr first;
};

// One worker's connections, query, mover and reject table, opened by the waiting thread
// (so that a connection that cannot be made fails the statement before any packet moves).
class Worker {
 public:
  Worker(const PacketJob& job, TmDB& like) {
    for (int32_t n : {job.source, job.destination}) {
      TMoveUnit& unit = like.GetMoveUnit(n);
      TMoveUnit& own = db_.Connect(n, unit.ConnectString(), unit.Login());
      // What the script changed on its connection after connecting is not carried over: a
      // name without a schema must not find another table here.
      const std::string schema = own.GetCurrentSchema();
      const std::string scripts = unit.GetCurrentSchema();
      if (schema != scripts)
        throw Error("Workers: a new connection " + std::to_string(n) + " starts in schema \"" +
                    schema + "\", the script's is in \"" + scripts +
                    "\"; name the schema in the connect string or in the statement");
    }
    query_ = db_.GetMoveUnit(job.queryConnection).PrepareQuery(job.querySql);
    if (!query_) throw Error("Workers: the query could not be prepared on a new connection");
    mover_ = db_.PrepareMove(job.source, job.destination, job.table);
    if (!mover_) throw Error("Workers: no destination on a new connection");
    mover_->SetCommitCount(like.GetMoveUnit(job.source).Mover->CommitCount());
    mover_->SetSource(query_.get());
    if (RejectFile* file = CurrentSession().Rejects.get())
      rejects_ = file->SeparateTable(mover_->Destination()->PSGetTableName());
    if (job.checkpoint) checkpoint_.emplace(*job.checkpoint, db_.GetMoveUnit(job.destination));
  }

  void Start(Shared& shared) {
    thread_ = std::jthread([this, &shared] { Run(shared); });
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run(Shared& shared) {
    const PacketJob& job = shared.job;
    static const std::vector<std::string> kKeyNames = {"Key1", "Key2"};
    std::vector<Value> keys(2);
    for (;;) {
      // Each index goes to one worker only. The counter may run past the plan: with 5 packets and
      // 2 workers that meet no failure, each finally draws an index of 5 or more and leaves, so it
      // ends at 7.
      const size_t j = shared.next.fetch_add(1);
      if (j >= job.plan.size() || shared.halt.load()) break;
      const PacketRange& packet = job.plan[j];
      if (packet.done) continue;
      Outcome outcome;
      const auto began = std::chrono::steady_clock::now();
      try {
        keys[0].setInt(packet.key1);
        keys[1].setInt(packet.key2);
        db_.SetParams(query_.get(), kKeyNames, keys);
        mover_->ClearProblems();
        TMoveSettings settings = job.settings;
        settings.RangeLow = packet.key1;
        settings.RangeHigh = packet.key2;
        settings.Halt = &shared.halt;
        settings.Rejects = rejects_.get();
        if (rejects_) rejects_->Rebind();
        if (checkpoint_)
          settings.LastStepInTransaction = [this, &packet] { checkpoint_->MarkDone(packet); };
        mover_->Execute(settings);
        if (rejects_) rejects_->ThrowIfFailed();
        outcome.moved = true;
      } catch (...) {
        outcome.failure = std::current_exception();
        // A failure kept by the reject table takes the place of the exception caught here, so that
        // its cause is the one passed on.
        if (rejects_ && rejects_->Failure()) outcome.failure = rejects_->Failure();
      }
      outcome.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      const TMoveResult& result = mover_->Result();
      outcome.counts = result;
      outcome.problems = result.Problems;
      outcome.keyFields = result.KeyFields;
      outcome.ended = true;
      const bool failed = outcome.failure != nullptr;
      {
        const std::lock_guard lock(shared.mutex);
        // Recorded before halt is raised below, so a move that another worker breaks off because
        // of the flag finds this failure already in place and cannot pass for the first.
        if (failed && !shared.first) shared.first = outcome.failure;
        shared.outcomes[j] = std::move(outcome);
      }
      if (failed) shared.halt = true;
      shared.changed.notify_all();
    }
    {
      const std::lock_guard lock(shared.mutex);
      // Lowered under the mutex although a worker only counts itself out: the waiting thread tests
      // this value under the same mutex, and a change between its test and its sleep would lose
      // the wake-up.
      --shared.running;
    }
    shared.changed.notify_all();
  }

  // Members are destroyed in reverse order, so the thread is joined first and the connections go
  // last, after the query, reject table and checkpoint that were made from them.
  TmDB db_;
  std::unique_ptr<TDataSet> query_;
  TDBMove* mover_ = nullptr;
  std::unique_ptr<RejectTable> rejects_;
  std::optional<PacketCheckpoint> checkpoint_;
  std::jthread thread_;
};

// "1-3, 5, 7-8": the packets that moved, as the log names them.
std::string PacketList(const std::vector<size_t>& packets) {
  std::string text;
  for (size_t i = 0; i < packets.size();) {
    // For 1, 2, 3, 5, 7, 8 the index k walks from 0 to 2 and gives "1-3", then i is 3 and 5 stands
    // alone, then "7-8". This needs ascending numbers, which the caller's walk through the plan
    // gives.
    size_t k = i;
    while (k + 1 < packets.size() && packets[k + 1] == packets[k] + 1) ++k;
    if (!text.empty()) text += ", ";
    text += std::to_string(packets[i]);
    if (k > i) text += "-" + std::to_string(packets[k]);
    i = k + 1;
  }
  return text.empty() ? "none" : text;
}

}  // namespace

void MovePacketsInParallel(const PacketJob& job) {
  TmDB& db = DataModule();
  const auto start = std::chrono::steady_clock::now();
  size_t waiting = 0;
  for (const PacketRange& packet : job.plan) waiting += packet.done ? 0 : 1;
  // Destroyed in reverse: the workers are stopped and joined before what they use goes.
  Shared shared(job);
  shared.outcomes.resize(job.plan.size());
  std::optional<MoveProgressGroup> progress;
  std::vector<std::unique_ptr<Worker>> workers;
  // Declared after the workers and so destroyed before them: when an exception leaves this
  // function early, halt is already set as the worker threads are joined. Otherwise the join would
  // last until they had worked through the rest of the plan.
  struct HaltOnExit {
    Shared& shared;
    ~HaltOnExit() { shared.halt = true; }
  } haltOnExit{shared};

  const size_t count = std::min<size_t>(static_cast<size_t>(job.workers), waiting);
  for (size_t w = 0; w < count; ++w) workers.push_back(std::make_unique<Worker>(job, db));
  // Set before any thread starts, since a worker lowers it on leaving and the waits below take 0
  // to mean that no outcome can still come.
  shared.running = static_cast<int>(workers.size());
  progress.emplace();
  for (auto& worker : workers) worker->Start(shared);

  TMoveResult total;
  std::vector<size_t> moved;
  std::exception_ptr failure;
  {
    // The packet lines in packet order, each once its packet has ended.
    std::unique_lock lock(shared.mutex);
    for (size_t j = 0; j < job.plan.size(); ++j) {
      const PacketRange& packet = job.plan[j];
      if (packet.done) continue;
      // A packet skipped because of halt never gets an ended outcome, so the wait also ends once
      // no worker runs. The wait gives up the lock while it sleeps, which lets workers store their
      // outcomes.
      shared.changed.wait(lock, [&] { return shared.outcomes[j].ended || shared.running == 0; });
      Outcome& outcome = shared.outcomes[j];
      if (!outcome.ended) continue;  // never started: another packet failed first
      WriteLog(Format("BatchMove %d (%lld, %lld)", static_cast<int>(j + 1),
                      static_cast<long long>(packet.key1), static_cast<long long>(packet.key2)));
      TMoveResult packetResult;
      static_cast<TMoveCounts&>(packetResult) = outcome.counts;
      packetResult.Problems = outcome.problems;
      packetResult.KeyFields = outcome.keyFields;
      AddMoveToRunReport(packetResult, job.querySql, job.settings.BatchMode,
                         static_cast<int32_t>(j + 1), outcome.seconds, outcome.moved);
      total.AppendCount += outcome.counts.AppendCount;
      total.UpdateCount += outcome.counts.UpdateCount;
      total.DeleteCount += outcome.counts.DeleteCount;
      // The texts are moved out, so this has to stay after packetResult has taken its copy for the
      // run report.
      for (std::string& problem : outcome.problems) total.Problems.push_back(std::move(problem));
      if (total.KeyFields.empty()) total.KeyFields = outcome.keyFields;
      if (outcome.moved) moved.push_back(j + 1);
    }
    shared.changed.wait(lock, [&] { return shared.running == 0; });
  }
  for (auto& worker : workers) worker->Join();
  progress.reset();
  // Read without the mutex, which holds only because the joins above have ended every thread that
  // could write it.
  failure = shared.first;
  if (RejectFile* file = CurrentSession().Rejects.get()) {
    try {
      // Done after a failed packet too; an error raised here is kept only when no packet failed,
      // so it never hides the earlier cause.
      file->Commit();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  WriteMoveReport(total, elapsed.count());
  if (failure) {
    WriteLog("Packets moved: " + PacketList(moved));
    std::rethrow_exception(failure);
  }
}

}  // namespace tarlic
