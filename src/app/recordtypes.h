// The record types a table row carries as item data.
#pragma once

#include "records/records.h"

#include <QMetaType>

Q_DECLARE_METATYPE(sr::ENCRYPT_RECORD)
Q_DECLARE_METATYPE(sr::CAMOUFLAGE_RECORD)
