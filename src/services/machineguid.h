#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ornivex::services {

// This program's own identifier of the machine: HMAC-SHA-256 keyed with the machine id (16 bytes) over a
// fixed constant of the program, its first 16 bytes written as a lower-case 8-4-4-4-12 GUID. Other
// programs cannot match it with theirs, and the machine id itself never leaves the machine. Throws
// std::runtime_error when the hash cannot be made.
QString MachineGuidFromId(const QByteArray& machineId);

// The files the machine id is read from, first found first.
QStringList DefaultMachineIdFiles();

// MachineGuidFromId of the first of files (empty: the default ones) that holds a machine id (32
// hexadecimal digits); empty when none does.
QString ReadMachineGuid(const QStringList& files = {});

} // namespace ornivex::services
