/*
 * Defines the family's class records, each pointing to its parent's, so the chain leads through
 * TCustomSQLDataSet up to TDataSet.
 */
#include "dataset/SQLDataSets.h"

namespace tarlic {

const TDataSetClass TCustomSQLDataSet::ClassInfo{"TCustomSQLDataSet", &TDataSet::ClassInfo};
const TDataSetClass TSQLDataSet::ClassInfo{"TSQLDataSet", &TCustomSQLDataSet::ClassInfo};
const TDataSetClass TSQLQuery::ClassInfo{"TSQLQuery", &TCustomSQLDataSet::ClassInfo};
const TDataSetClass TSQLTable::ClassInfo{"TSQLTable", &TCustomSQLDataSet::ClassInfo};

}  // namespace tarlic
