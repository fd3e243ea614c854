/*
 * Defines the family's class descriptors, each linked to its parent's by address, up to
 * TDataSet::ClassInfo.
 */
#include "dataset/ZDataSets.h"

namespace tarlic {

const TDataSetClass TZAbstractRODataset::ClassInfo{"TZAbstractRODataset", &TDataSet::ClassInfo};
const TDataSetClass TZAbstractDataset::ClassInfo{"TZAbstractDataset",
                                                 &TZAbstractRODataset::ClassInfo};
const TDataSetClass TZQuery::ClassInfo{"TZQuery", &TZAbstractDataset::ClassInfo};
// The TTableDataSet template in between has no descriptor of its own, so the chain skips it.
const TDataSetClass TZAbstractTable::ClassInfo{"TZAbstractTable", &TZAbstractDataset::ClassInfo};
const TDataSetClass TZTable::ClassInfo{"TZTable", &TZAbstractTable::ClassInfo};
const TDataSetClass TZReadOnlyQuery::ClassInfo{"TZReadOnlyQuery", &TZAbstractRODataset::ClassInfo};

}  // namespace tarlic
