/*
 * Dispatches modelling commands by id to handler functions. SendModelingCommand logs the request,
 * looks up its handler, a registered one before the host's own, and answers what the handler
 * answers. The registered handlers and the log share one table, and the functions here lock its
 * mutex before they touch either.
 */
#include "host/mesh/modeling.h"

#include "host/mesh/bevel.h"
#include "host/mesh/delete_polygons.h"
#include "host/mesh/disconnect.h"
#include "host/mesh/extrude.h"
#include "host/mesh/insert_point.h"
#include "host/mesh/mirror.h"
#include "host/mesh/optimize.h"
#include "host/mesh/prefill.h"
#include "host/mesh/reverse_normals.h"
#include "host/mesh/seam_command.h"
#include "host/mesh/triangulate.h"
#include "host/mesh/untriangulate.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace
{

// The host's own commands.
ModelingCommandHandler HostCommand(Int32 command)
{
    switch (command)
    {
    case MCOMMAND_BEVEL:
        return RunBevelToolCommand;
    case MCOMMAND_INSERTPOINT:
        return RunInsertPointCommand;
    case MCOMMAND_OPTIMIZE:
        return RunOptimizeCommand;
    case MCOMMAND_MIRROR:
        return RunMirrorCommand;
    case MCOMMAND_TRIANGULATE:
        return RunTriangulateCommand;
    case MCOMMAND_UNTRIANGULATE:
        return RunUntriangulateCommand;
    case MCOMMAND_DELETE:
        return RunDeleteCommand;
    case MCOMMAND_DISCONNECT:
        return RunDisconnectCommand;
    case MCOMMAND_REVERSENORMALS:
        return RunReverseNormalsCommand;
    case MCOMMAND_EXTRUDE:
        return RunExtrudeCommand;
    case MCOMMAND_SEAM:
        return RunSeamCommand;
    case MCOMMAND_PREFILL:
        return RunPrefillCommand;
    default:
        return nullptr;
    }
}

struct CommandTable
{
    std::mutex mutex;
    std::unordered_map<Int32, ModelingCommandHandler> handlers; // registered over the host's
    std::vector<ModelingCommandRecord> log;
};

// The table is built on the first call, so a command can be registered during the static
// initialization of another file.
CommandTable& Commands()
{
    static CommandTable* table = new CommandTable; // outlives every caller
    return *table;
}

// Logs the request and finds its handler.
ModelingCommandHandler Request(Int32 command, const ModelingCommandData& data)
{
    // The record is filled before the lock is taken, so copying the settings holds up no other
    // thread.
    ModelingCommandRecord record;
    record.command = command;
    record.mode = data.mode;
    record.hasSettings = data.bc != nullptr;
    if (data.bc)
        record.settings = *data.bc;
    CommandTable& table = Commands();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.log.push_back(std::move(record));
    const auto it = table.handlers.find(command);
    return it == table.handlers.end() ? HostCommand(command) : it->second;
}

} // namespace

Bool SendModelingCommand(Int32 command, ModelingCommandData& data)
{
    // Request comes before the checks, so a request with no handler or no object is logged too.
    const ModelingCommandHandler handler = Request(command, data);
    if (!handler || !data.op)
        return false;
    // Request gave the lock back when it returned, so a handler may itself send or register
    // commands without a deadlock.
    return handler(data);
}

void HostRegisterModelingCommand(Int32 id, ModelingCommandHandler handler)
{
    CommandTable& table = Commands();
    std::lock_guard<std::mutex> lock(table.mutex);
    // A null handler takes the registration away, and the id falls back to HostCommand.
    if (handler)
        table.handlers[id] = handler;
    else
        table.handlers.erase(id);
}

std::vector<ModelingCommandRecord> HostModelingCommandLog()
{
    CommandTable& table = Commands();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The copy is made before the lock goes, so callers read it without the mutex.
    return table.log;
}

void HostClearModelingCommandLog()
{
    CommandTable& table = Commands();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.log.clear();
}
