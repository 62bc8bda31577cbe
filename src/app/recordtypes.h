// The records a table row or tree item carries as item data.
#pragma once

#include "drives/partition_item.h"
#include "records/records.h"

#include <QMetaType>

Q_DECLARE_METATYPE(sr::ENCRYPT_RECORD)
Q_DECLARE_METATYPE(sr::CAMOUFLAGE_RECORD)
Q_DECLARE_METATYPE(sr::PARTITION_ITEM)
