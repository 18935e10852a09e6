// The module's life as the host sees it: what loading the library creates, the hand-over of the
// host's connection and language, opening the transfer order list, and the release before unload.
// The library's C exports call these.
#pragma once

#include <QDateTime>

namespace Modulo {

// Load: the global lookup dialogs, the error form and the shared data module, hidden, with no
// database access; the short date format.
void Carregar();
// Unload: the application object goes with whatever it still owns.
void Descarregar();

void DBSync(int, void* Handle, int);
void Ex_F_OrdemTransferencia(int, unsigned char Modal);
void LibExit();

// Whether the server's and the workstation's clocks are more than three hours apart (exactly
// three hours is still accepted), compared as instants. The server's instant was read between
// the local readings antes and depois: only a difference that no moment of that wait explains
// counts.
bool RelogiosDivergem(const QDateTime& servidor, const QDateTime& antes, const QDateTime& depois);
bool RelogiosDivergem(const QDateTime& servidor, const QDateTime& local);

} // namespace Modulo
