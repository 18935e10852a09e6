/* libtransferencia.so, the transfer order module, as a host application calls it.
 *
 * The library exports three C functions and one version text. They use the platform's C
 * calling convention (System V AMD64 on x86-64 Linux: no decoration, arguments in registers,
 * the caller cleans up) and plain C names; these four are the library's only exports. Load
 * /usr/lib/transferencia/libtransferencia.so with dlopen or QLibrary and look the names up, or
 * link it: `pkg-config --cflags --libs transferencia` gives the include path, the library and the
 * run path it needs (its folder is not on the loader's path).
 *
 * Host and module share one process, one Qt (Widgets, Sql) and one user-interface thread: call
 * every function on the thread that runs the QApplication, after the QApplication exists.
 *
 * Order of the calls:
 *   1. Load the library. Loading creates the module's data module; its lookup dialogs and error
 *      form are made, hidden, on first use. Nothing touches the database yet.
 *   2. Set up the session of the host's open connection as the ERP does at log-in (the module
 *      relies on it and does not do it on a handed-over connection):
 *          SELECT set_config('TimeZone', '<the workstation's zone>', false);
 *          SELECT morva.set_nls_parameters();
 *          SELECT pkg_morva.set_empresa(<current company>);
 *      The login is a member of morva_user with its companies in morva.usuario_empresa
 *      (hostdb/grant.sh); without companies the list opens empty and says so.
 *   3. Write the session rows (below) on that connection, then call DBSync with its handle.
 *      Repeat both whenever the connection or the language changes.
 *   4. Call Ex_F_OrdemTransferencia as often as the user opens the transfer order window.
 *   5. Call LibExit once, after the last window of the module is closed, then unload.
 * Without DBSync the module connects by itself with its stored settings and shows Portuguese.
 *
 * Session rows: before each DBSync the host inserts, on the connection it hands over, one row
 * per connection parameter into morva.morva_session:
 *     name    = "*BDE*" followed by the parameter's name (the asterisks are plain characters)
 *     c_value = the parameter's value as text
 *     n_value = the row's position (rows are taken in ascending n_value; a repeated name keeps
 *               its first value)
 * The module reads and deletes every row of that prefix the connection can see (the table shows
 * each connection only its own rows); it commits nothing itself. Parameters it reads:
 *     LANGUAGE         1 Portuguese, 2 Spanish, 3 English (absent or not a number: 1)
 *     DEFAULT COMPANY  company made current if the module ever connects by itself (default 1)
 * The other rows (SERVER NAME, USER NAME, ...) are kept as the connection's parameter list for
 * that case. The password is never among them.
 *
 * While attached, the module sets the session's plan_cache_mode (force_custom_plan) and
 * DateStyle (ISO), keeps prepared statements named morva_ot_..., and limits its own
 * transactions' lock waits (lock_timeout, transaction-local). When it detaches (LibExit, or
 * DBSync with another connection) it drops its statements and gives each setting the host's value
 * back when the value is still its own. It never closes the host's connection.
 *
 * The grids' built-in texts are read from traducaodevexpress.ini beside the host's executable,
 * else beside the library.
 *
 * Errors: DBSync and the modal Ex_F_OrdemTransferencia let a failure out as a C++ exception
 * derived from std::exception (a C++ host catches it around the call). Errors inside the
 * module's windows are shown by the module's error form and never reach the host.
 */
#ifndef TRANSFERENCIA_H
#define TRANSFERENCIA_H

#include <stdint.h>

/* The version this header describes: major.minor.patch. A library of another major version
 * does not keep this header's promises. */
#define TRANSFERENCIA_VERSAO "1.0.0"
#define TRANSFERENCIA_VERSAO_MAIOR 1

/* What DBSync's Handle points to: the host's open Qt SQL connection, by its connection name
 * (QSqlDatabase::addDatabase("QPSQL", name)), and the engine session it belongs to. The host
 * keeps the structure and the connection alive until LibExit and never closes the connection
 * while the module uses it. */
#define TRANSFERENCIA_HANDLE_MAGIC 0x4D4F5256u
typedef struct TransferenciaHandle {
    uint32_t magic;             /* TRANSFERENCIA_HANDLE_MAGIC */
    const char* sessionName;    /* "Default": the only engine session of the module */
    const char* connectionName; /* the Qt SQL connection name of the host's open connection */
} TransferenciaHandle;

#ifdef __cplusplus
extern "C" {
#endif

/* Hands the host's connection over to the module. a and c carry nothing and are ignored;
 * Handle points to a TransferenciaHandle. Closes the module's open queries, attaches its
 * connection to the host's, takes over (and deletes) the session rows, sets the language and
 * makes the module's error form show every later error of its windows. A handle of another
 * session or not marked with TRANSFERENCIA_HANDLE_MAGIC is refused with an exception. */
void DBSync(int a, void* Handle, int c);

/* Opens the transfer order list. a carries nothing. Modal non-zero: compares the server's clock
 * with the workstation's (more than three hours apart: a warning and no window), shows the list
 * modally, returns when the user closes it and releases the window. Modal zero: shows the list
 * and returns at once; the window is freed when the user closes it. */
void Ex_F_OrdemTransferencia(int a, unsigned char Modal);

/* Releases the module's global dialogs, error form and data module. The host's connection stays
 * open. Call it once, with no module window open, before unloading the library. */
void LibExit(void);

/* The library's version, "major.minor.patch", readable right after loading (a data symbol, not
 * a function). */
extern const char TransferenciaVersao[];

typedef void (*TransferenciaDBSync)(int a, void* Handle, int c);
typedef void (*TransferenciaExForm)(int a, unsigned char Modal);
typedef void (*TransferenciaLibExit)(void);

#ifdef __cplusplus
}
#endif

#endif /* TRANSFERENCIA_H */
