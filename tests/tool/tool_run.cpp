/*
 * Starts a program without waiting and collects its result in a second step; run_tool() joins the
 * two for a single run.
 */
#include "tool_run.h"

#include "temp_db.h"

#include <QFile>

namespace tooltest {

QString tool() {
    return QStringLiteral(DOCKEL_DB_TOOL);
}

std::unique_ptr<QProcess> start(const QString& program, const QStringList& args,
                                const QByteArray& input, const QProcessEnvironment& env) {
    auto p = std::make_unique<QProcess>();
    // An empty environment means the child inherits the test's own.
    if (!env.isEmpty())
        p->setProcessEnvironment(env);
    p->start(program, args);
    p->write(input);
    // The channel closes once the input is written, so the child then reads end of file.
    p->closeWriteChannel();
    return p;
}

outcome finish(QProcess& p) {
    outcome o;
    // A run that passes 60 seconds or crashes keeps status -1, but its output so far is still
    // collected.
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        o.status = p.exitCode();
    o.out_bytes = p.readAllStandardOutput();
    o.err_bytes = p.readAllStandardError();
    o.out = QString::fromUtf8(o.out_bytes);
    o.err = QString::fromUtf8(o.err_bytes);
    return o;
}

std::unique_ptr<QProcess> start_tool(const QStringList& args, const QByteArray& input) {
    return start(tool(), QStringList{QStringLiteral("--provider"), test::engine()} + args, input);
}

outcome run_tool(const QStringList& args, const QByteArray& input) {
    // The temporary process lives until finish() has returned its copy of the output.
    return finish(*start_tool(args, input));
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tooltest
