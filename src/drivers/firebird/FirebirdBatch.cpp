#include "drivers/firebird/FirebirdBatch.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "dataset/Errors.h"
#include "drivers/firebird/FirebirdCharset.h"
#include "drivers/firebird/FirebirdConvert.h"
#include "drivers/firebird/FirebirdError.h"
#include "drivers/firebird/FirebirdSession.h"
#include "drivers/firebird/FirebirdStatement.h"

namespace tarlic::driver::firebird {

namespace {

// The statement cut at its "?" placeholders: the texts before, between and after them, or
// nothing when the count differs from `expected`. Placeholders inside strings, quoted names
// and comments are text, not placeholders.
std::vector<std::string> SplitAtPlaceholders(std::string_view sql, size_t expected) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    size_t end = i + 1;
    if (c == '\'' || c == '"') {
      // A doubled quote stays inside.
      while (end < sql.size()) {
        if (sql[end] == c) {
          if (end + 1 < sql.size() && sql[end + 1] == c) {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
    } else if ((c == 'q' || c == 'Q') && i + 2 < sql.size() && sql[i + 1] == '\'' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(sql[i - 1])) ||
                            sql[i - 1] == '_' || sql[i - 1] == '$'))) {
      // q'<text>': the text ends at the closing delimiter followed by a quote.
      char close = sql[i + 2];
      switch (close) {
        case '(':
          close = ')';
          break;
        case '[':
          close = ']';
          break;
        case '{':
          close = '}';
          break;
        case '<':
          close = '>';
          break;
        default:
          break;
      }
      end = i + 3;
      while (end + 1 < sql.size() && !(sql[end] == close && sql[end + 1] == '\'')) ++end;
      end = std::min(sql.size(), end + 2);
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      end = sql.find('\n', i);
      end = end == std::string_view::npos ? sql.size() : end;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      end = sql.find("*/", i + 2);
      end = end == std::string_view::npos ? sql.size() : end + 2;
    } else if (c == '?') {
      pieces.emplace_back();
      i = end;
      continue;
    }
    pieces.back().append(sql.substr(i, end - i));
    i = end;
  }
  if (pieces.size() != expected + 1) pieces.clear();
  return pieces;
}

// Whether `name` occurs in `text`, in any case.
bool Mentions(std::string_view text, std::string_view name) {
  return std::search(text.begin(), text.end(), name.begin(), name.end(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) ==
                  std::toupper(static_cast<unsigned char>(b));
         }) != text.end();
}

// The declaration of a block parameter that the server describes exactly as it described
// `var`, the statement's own placeholder; empty when there is none.
std::string Declaration(const XSQLVAR& var, const SqlSlot& slot) {
  auto charset = [](int id) -> std::string {
    const CharsetInfo* cs = CharsetById(id);
    return cs ? std::string(" CHARACTER SET ") + cs->name : std::string();
  };
  switch (slot.kind) {
    case SqlKind::Varying: {
      const int chars = slot.length / slot.bytesPerChar;
      const std::string set = charset(slot.charset);
      if (chars <= 0 || set.empty()) return {};
      return "VARCHAR(" + std::to_string(chars) + ")" + set;
    }
    case SqlKind::Short:
    case SqlKind::Long:
    case SqlKind::Int64: {
      const char* plain = slot.kind == SqlKind::Short  ? "SMALLINT"
                          : slot.kind == SqlKind::Long ? "INTEGER"
                                                       : "BIGINT";
      const int digits = slot.kind == SqlKind::Short ? 4 : slot.kind == SqlKind::Long ? 9 : 18;
      if (slot.scale < 0 || slot.scale > digits) return {};
      if (slot.scale == 0) return plain;
      return "NUMERIC(" + std::to_string(digits) + "," + std::to_string(slot.scale) + ")";
    }
    case SqlKind::Float:
      return "FLOAT";
    case SqlKind::Double:
      return "DOUBLE PRECISION";
    case SqlKind::Boolean:
      return "BOOLEAN";
    case SqlKind::Date:
      return "DATE";
    case SqlKind::Time:
      return "TIME";
    case SqlKind::Timestamp:
      return "TIMESTAMP";
    case SqlKind::Blob: {
      if (slot.binary) return "BLOB SUB_TYPE " + std::to_string(var.sqlsubtype);
      const std::string set = charset(slot.charset);
      return set.empty() ? std::string() : "BLOB SUB_TYPE TEXT" + set;
    }
    case SqlKind::Text:  // sent as VARCHAR (Sqlda::layout)
    case SqlKind::Null:
    case SqlKind::Unsupported:
      break;
  }
  return {};
}

// Whether the server stores a value bound for `a` exactly as one bound for `b`.
bool SameVar(const XSQLVAR& a, const XSQLVAR& b) {
  const int type = a.sqltype & ~1;
  if (type != (b.sqltype & ~1) || a.sqllen != b.sqllen) return false;
  switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
      return (a.sqlsubtype & 0xFF) == (b.sqlsubtype & 0xFF);
    case SQL_BLOB:
      return a.sqlsubtype == b.sqlsubtype &&
             (a.sqlsubtype != isc_blob_text || (a.sqlscale & 0xFF) == (b.sqlscale & 0xFF));
    default:
      return a.sqlscale == b.sqlscale;
  }
}

// Bytes one value takes in a message: its data, aligned, and its null flag.
size_t MessageBytes(const XSQLVAR& var) {
  const size_t data = (var.sqltype & ~1) == SQL_VARYING ? var.sqllen + 2 : var.sqllen;
  return (data + 7) / 8 * 8 + 8;
}

}  // namespace

FirebirdBatch::FirebirdBatch(FirebirdStatement& statement) : st_(statement) {}

FirebirdBatch::~FirebirdBatch() = default;

std::unique_ptr<FirebirdBatch> FirebirdBatch::For(FirebirdStatement& statement) {
  std::unique_ptr<FirebirdBatch> batch(new FirebirdBatch(statement));
  if (!batch->plan()) return nullptr;
  return batch;
}

bool FirebirdBatch::plan() {
  Sqlda& in = st_.in_;
  width_ = static_cast<size_t>(in.count());
  size_t rowBytes = 0;
  types_.clear();
  for (size_t c = 0; c < width_; ++c) {
    const XSQLVAR& var = in.var(static_cast<int>(c));
    std::string type = Declaration(var, in.slots()[c]);
    if (type.empty()) return false;
    types_.push_back(std::move(type));
    rowBytes += MessageBytes(var);
  }
  pieces_ = SplitAtPlaceholders(st_.sql_, width_);
  if (pieces_.empty()) return false;
  // The statement sits among the block's own names: they take a prefix that no name of the
  // statement contains, so that each of its names keeps meaning what it means outside.
  prefix_.clear();
  for (const char* candidate : {"A$", "B$", "Q$", "X$", "TARLIC$"})
    if (!Mentions(st_.sql_, candidate)) {
      prefix_ = candidate;
      break;
    }
  if (prefix_.empty()) return false;
  counts_ = !st_.singleRowInsert_;

  // As many rows as every limit allows: the parameters, the input message (and the small
  // output one), the text of either form.
  size_t rows = kMaxRows;
  if (width_ > 0) {
    rows = std::min(rows, (kMaxParams - 1) / width_);
    const size_t message = st_.session_->remote() ? kMaxMessageBytes : kMaxEmbeddedMessageBytes;
    rows = std::min(rows, (message - 64) / (rowBytes + 16));
  }
  while (rows >= 2) {
    const size_t length = std::max(blockText(rows, false).size(), blockText(rows, true).size());
    if (length <= kMaxTextBytes) break;
    // The text grows about linearly with the rows.
    const size_t fit = rows * kMaxTextBytes / length;
    rows = fit < rows ? fit : rows - 1;
  }
  // The largest block is prepared at once. Each copy of the statement in a plain block
  // takes its own contexts (a table, a subquery's) of the 256 one request may hold: a
  // block the server refuses is tried at half the size, and a statement the server will
  // not take in a block of two goes row by row from the start.
  for (; rows >= 2; rows /= 2) {
    maxRows_ = rows;
    broken_ = false;
    if (blockFor(maxRows_, false) != nullptr) return true;
  }
  return false;
}

// The plain form, for a prefix P:
//   EXECUTE BLOCK (P1 .. = ?, P2 .. = ?, ..., PN INTEGER = ?) RETURNS (PC1 BIGINT, ...)
//   AS BEGIN WHILE (1=1) DO BEGIN
//     <the statement on P1..>; PC1 = ROW_COUNT; IF (PN < 2) THEN LEAVE;
//     ... LEAVE; END SUSPEND; END
// where PN is the number of rows sent (a block serves any number up to its size), and the
// counts are left out for an insert of values, which changes one row when it runs.
// The guarded form has the statement in the sub-function PF, whose own block undoes a
// failing statement and returns -1 for it, else ROW_COUNT; the body calls PF for each row
// and stops after the first that failed, then hands back its one row of counts. The server
// fills no count past the last row called.
std::string FirebirdBatch::blockText(size_t rows, bool guarded) const {
  const std::string& p = prefix_;
  const bool counts = guarded || counts_;
  std::string text = "EXECUTE BLOCK (";
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < width_; ++c) {
      text += p;
      text += std::to_string(r * width_ + c + 1);
      text += ' ';
      text += types_[c];
      text += "=?,";
    }
  text += p;
  text += "N INTEGER=?)\n";
  if (counts) {
    text += "RETURNS (";
    for (size_t r = 0; r < rows; ++r) {
      if (r) text += ',';
      text += p;
      text += 'C';
      text += std::to_string(r + 1);
      text += " BIGINT";
    }
    text += ")\n";
  }
  text += "AS\n";
  if (guarded) {
    text += "DECLARE FUNCTION " + p + "F(";
    for (size_t c = 0; c < width_; ++c) {
      if (c) text += ',';
      text += p;
      text += 'P';
      text += std::to_string(c + 1);
      text += ' ';
      text += types_[c];
    }
    text += ") RETURNS BIGINT AS\nDECLARE " + p + "R BIGINT;\nBEGIN\nBEGIN\n";
    text += pieces_[0];
    for (size_t c = 0; c < width_; ++c) {
      text += ':';
      text += p;
      text += 'P';
      text += std::to_string(c + 1);
      text += pieces_[c + 1];
    }
    text +=
        "\n;\n" + p + "R=ROW_COUNT;\nWHEN ANY DO " + p + "R=-1;\nEND\nRETURN " + p + "R;\nEND\n";
  }
  text += "BEGIN\nWHILE (1=1) DO BEGIN\n";
  for (size_t r = 0; r < rows; ++r) {
    const std::string n = std::to_string(r + 1);
    if (guarded) {
      text += p + 'C' + n + '=' + p + "F(";
      for (size_t c = 0; c < width_; ++c) {
        text += c ? ",:" : ":";
        text += p;
        text += std::to_string(r * width_ + c + 1);
      }
      text += ");";
    } else {
      // A line comment at the statement's end must not swallow what follows it.
      text += pieces_[0];
      for (size_t c = 0; c < width_; ++c) {
        text += ':';
        text += p;
        text += std::to_string(r * width_ + c + 1);
        text += pieces_[c + 1];
      }
      text += "\n;";
      if (counts) text += p + 'C' + n + "=ROW_COUNT;";
    }
    if (r + 1 < rows) {
      text += "IF(";
      if (guarded) text += p + 'C' + n + "<0 OR ";
      text += p + "N<" + std::to_string(r + 2) + ")THEN LEAVE;";
    }
    text += '\n';
  }
  text += "LEAVE;\nEND\n";
  if (counts) text += "SUSPEND;\n";
  text += "END";
  return text;
}

// The block's placeholders and results must be what the batch writes and reads: the
// statement's placeholders once per row, then the count of rows sent; a count per row
// when the form has them.
bool FirebirdBatch::matches(const FirebirdStatement& block, size_t rows, bool guarded) const {
  const Sqlda& in = block.in_;
  const Sqlda& out = block.out_;
  const size_t results = guarded || counts_ ? rows : 0;
  if (static_cast<size_t>(in.count()) != rows * width_ + 1 ||
      static_cast<size_t>(out.count()) != results)
    return false;
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < width_; ++c)
      if (!SameVar(in.var(static_cast<int>(r * width_ + c)), st_.in_.var(static_cast<int>(c))))
        return false;
  if ((in.var(static_cast<int>(rows * width_)).sqltype & ~1) != SQL_LONG) return false;
  for (int r = 0; r < out.count(); ++r)
    if ((out.var(r).sqltype & ~1) != SQL_INT64) return false;
  return true;
}

// The smallest block of the form prepared or preparable that holds `rows` (a power of two,
// or the largest block), or nullptr once a block of the form could not be prepared.
FirebirdBatch::Block* FirebirdBatch::blockFor(size_t rows, bool guarded) {
  bool& broken = guarded ? guardBroken_ : broken_;
  if (broken) return nullptr;
  size_t size = 2;
  while (size < rows && size < maxRows_) size *= 2;
  size = std::min(size, maxRows_);
  for (Block& b : blocks_)
    if (b.rows == size && b.guarded == guarded) return &b;
  auto statement = std::make_unique<FirebirdStatement>(st_.session_);
  try {
    statement->prepare(blockText(size, guarded));
  } catch (const DatabaseError& e) {
    if (e.scope() == FailureScope::Connection) throw;
    broken = true;
    return nullptr;
  } catch (const Error&) {
    broken = true;
    return nullptr;
  }
  if (!matches(*statement, size, guarded)) {
    broken = true;
    return nullptr;
  }
  blocks_.push_back({size, guarded, std::move(statement)});
  return &blocks_.back();
}

// Row i through the statement alone. False when its failure ends the batch.
bool FirebirdBatch::runOne(const ParamRows& rows, size_t i, std::vector<BatchOutcome>& outcomes) {
  BatchOutcome& outcome = outcomes.emplace_back();
  try {
    outcome.rowsAffected = st_.execute(rows.row(i));
  } catch (const DatabaseError& e) {
    outcome.fail(std::current_exception());
    return e.rowOnly() && !rows.stopAtRefusal;
  } catch (const ConversionError&) {
    outcome.fail(std::current_exception());
    return !rows.stopAtRefusal;
  }
  return true;
}

void FirebirdBatch::run(const ParamRows& rows, std::vector<BatchOutcome>& outcomes) {
  outcomes.clear();
  const size_t count = rows.count();
  Session& session = *st_.session_;
  const std::vector<SqlSlot>& slots = st_.in_.slots();
  // Rows before this one go in guarded blocks: a plain block holding them failed.
  size_t guardedEnd = 0;
  for (size_t i = 0; i < count;) {
    const bool guarded = i < guardedEnd;
    const size_t left = (guarded ? guardedEnd : count) - i;
    Block* block = left > 1 ? blockFor(left, guarded) : nullptr;
    if (block == nullptr) {
      if (!runOne(rows, i, outcomes)) return;
      ++i;
      continue;
    }
    FirebirdStatement& bs = *block->statement;
    const bool own = !session.inTransaction();
    if (own) session.waitFor([&] { own_.start(session.db(), Session::TransactionParameters()); });
    Transaction& tr = own ? own_ : session.explicitTransaction();

    // The rows that fit, bound as the statement binds them; a row whose value does not fit
    // ends the block before it.
    const size_t room = std::min(block->rows, left);
    size_t bound = 0;
    std::exception_ptr unfit;
    const BlobContext blobs{session.db(), tr.handle(), session.utf8(), &st_.scratch_};
    for (; bound < room; ++bound) {
      const std::span<const Value> row = rows.row(i + bound);
      try {
        for (size_t c = 0; c < width_; ++c)
          BindValue(row[c], slots[c], static_cast<int>(c + 1), blobs,
                    bs.in_.var(static_cast<int>(bound * width_ + c)));
      } catch (const ConversionError&) {
        unfit = std::current_exception();
        break;
      }
    }
    if (bound == 0) {
      if (own) own_.rollbackQuietly();
      outcomes.emplace_back().fail(unfit);
      if (rows.stopAtRefusal) return;
      ++i;
      continue;
    }
    // Rows not sent carry nulls, never a stale blob id of an earlier block.
    for (size_t k = bound * width_; k < block->rows * width_; ++k)
      *bs.in_.var(static_cast<int>(k)).sqlind = -1;
    XSQLVAR& n = bs.in_.var(static_cast<int>(block->rows * width_));
    *n.sqlind = 0;
    const ISC_LONG sent = static_cast<ISC_LONG>(bound);
    std::memcpy(n.sqldata, &sent, sizeof sent);

    ISC_STATUS_ARRAY status;
    std::exception_ptr failure;
    {
      const Session::Wait wait(session);
      isc_dsql_execute2(status, tr.handle(), bs.handle_.handle(), SQLDA_VERSION1, bs.in_.get(),
                        bs.out_.count() > 0 ? bs.out_.get() : nullptr);
      if (Failed(status)) {
        try {
          wait.check(status);
        } catch (...) {
          failure = std::current_exception();
        }
      }
    }
    if (!failure && own) {
      try {
        session.waitFor([&] { own_.commit(); });
      } catch (const DatabaseError&) {
        failure = std::current_exception();
      }
    }
    if (failure) {
      if (session.lostBy(failure)) {
        // Nothing of the block landed, and no row after it can run: the batch ends as the
        // failure of the block's first row.
        if (own) *own_.handle() = 0;
        outcomes.emplace_back().fail(failure);
        return;
      }
      if (own) own_.rollbackQuietly();
      // The failed statement left nothing, in whichever transaction it ran. A plain block's
      // rows go again in guarded blocks; a guarded block fails as a whole only on what its
      // handlers do not catch, and its rows then go one by one.
      if (!guarded) {
        guardedEnd = i + bound;
        continue;
      }
      for (size_t r = 0; r < bound; ++r)
        if (!runOne(rows, i + r, outcomes)) return;
      i += bound;
    } else if (!guarded) {
      for (size_t r = 0; r < bound; ++r) {
        int64_t affected = 1;
        if (counts_) {
          const XSQLVAR& c = bs.out_.var(static_cast<int>(r));
          affected = 0;
          if (*c.sqlind == 0) std::memcpy(&affected, c.sqldata, sizeof affected);
        }
        outcomes.emplace_back().rowsAffected = affected;
      }
      i += bound;
    } else {
      size_t ran = 0;
      for (; ran < bound; ++ran) {
        const XSQLVAR& c = bs.out_.var(static_cast<int>(ran));
        int64_t affected = -1;
        if (*c.sqlind == 0) std::memcpy(&affected, c.sqldata, sizeof affected);
        if (affected < 0) break;
        outcomes.emplace_back().rowsAffected = st_.singleRowInsert_ ? 1 : affected;
      }
      i += ran;
      if (ran < bound) {
        // Refused inside the block and undone there: alone it meets exactly what it met
        // in the block, and gives the server's own message. The rows after it go again.
        if (!runOne(rows, i, outcomes)) return;
        ++i;
        continue;
      }
    }
    if (unfit) {
      outcomes.emplace_back().fail(unfit);
      if (rows.stopAtRefusal) return;
      ++i;
    }
  }
}

}  // namespace tarlic::driver::firebird
