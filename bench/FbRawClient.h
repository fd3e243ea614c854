// What the bare libfbclient yardsticks (fb_raw_copy, fb_raw_fetch) share: the status vector
// and its check, the attach with the login of ISC_USER / ISC_PASSWORD (SYSDBA / masterkey
// when they are not set), and a prepared "select * from TABLE" whose row is described into a
// descriptor with a buffer and an indicator per column, as a programmer writes it by hand.
#pragma once

#include <ibase.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fbraw {

inline ISC_STATUS_ARRAY status;

inline void Check(const char* what) {
  if (status[0] == 1 && status[1]) {
    std::fprintf(stderr, "%s failed:\n", what);
    const ISC_STATUS* vector = status;
    char message[512];
    while (fb_interpret(message, sizeof message, &vector)) std::fprintf(stderr, "  %s\n", message);
    std::exit(1);
  }
}

inline std::string Env(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? value : otherwise;
}

// `charset`, when given, is the connection character set.
inline isc_db_handle Attach(const char* database, const char* charset = nullptr) {
  const std::string user = Env("ISC_USER", "SYSDBA");
  const std::string password = Env("ISC_PASSWORD", "masterkey");
  std::vector<char> dpb{isc_dpb_version1};
  auto add = [&](char tag, const std::string& value) {
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(value.size()));
    dpb.insert(dpb.end(), value.begin(), value.end());
  };
  add(isc_dpb_user_name, user);
  add(isc_dpb_password, password);
  if (charset) add(isc_dpb_lc_ctype, charset);
  isc_db_handle db = 0;
  isc_attach_database(status, 0, database, &db, static_cast<short>(dpb.size()), dpb.data());
  Check("attach");
  return db;
}

// "select * from TABLE" prepared on `db` in `tr`, its row described into `row`.
struct SelectedRow {
  isc_stmt_handle statement = 0;
  XSQLDA* row = nullptr;
  short columns = 0;
  std::vector<std::vector<char>> buffers;
  std::vector<short> nulls;

  SelectedRow(isc_db_handle* db, isc_tr_handle* tr, const std::string& table) {
    isc_dsql_allocate_statement(status, db, &statement);
    Check("allocate select");
    row = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1)));
    row->version = SQLDA_VERSION1;
    row->sqln = 1;
    const std::string sql = "select * from " + table;
    isc_dsql_prepare(status, tr, &statement, 0, sql.c_str(), SQL_DIALECT_V6, row);
    Check("prepare select");
    columns = row->sqld;
    if (columns > row->sqln) {
      std::free(row);
      row = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columns)));
      row->version = SQLDA_VERSION1;
      row->sqln = columns;
      isc_dsql_describe(status, &statement, SQL_DIALECT_V6, row);
      Check("describe select");
    }
    buffers.resize(columns);
    nulls.resize(columns);
    for (short i = 0; i < columns; ++i) {
      XSQLVAR& var = row->sqlvar[i];
      const size_t size = var.sqllen + ((var.sqltype & ~1) == SQL_VARYING ? sizeof(short) : 0);
      buffers[i].resize(size + 8);
      var.sqldata = buffers[i].data();
      var.sqlind = &nulls[i];
      var.sqltype |= 1;  // nullable: the indicator is read and written
    }
  }
  ~SelectedRow() {
    if (statement) isc_dsql_free_statement(status, &statement, DSQL_drop);
    std::free(row);
  }
  SelectedRow(const SelectedRow&) = delete;
  SelectedRow& operator=(const SelectedRow&) = delete;

  // The next row into the buffers; false after the last.
  bool Fetch() {
    if (isc_dsql_fetch(status, &statement, SQL_DIALECT_V6, row) == 100) return false;
    Check("fetch");
    return true;
  }
};

}  // namespace fbraw
