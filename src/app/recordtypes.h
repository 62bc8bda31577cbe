// The records a table row or tree item carries as item data.
#pragma once

#include "drives/partition_item.h"
#include "records/records.h"

#include <QMetaType>

Q_DECLARE_METATYPE(sr::LockRecord)
Q_DECLARE_METATYPE(sr::DisguiseRecord)
Q_DECLARE_METATYPE(sr::PARTITION_ITEM)
