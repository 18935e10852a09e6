// The library's whole interface with the host, as module/transferencia.h describes it: three C
// exports and the version text (load and unload: U_Carga).
#include "module/U_Transferencia.h"
#include "module/transferencia.h"
#include "platform/db/TDBHandle.h"

#include <cstddef>

// The host fills the header's structure; the connection reads it as its own handle.
static_assert(sizeof(TransferenciaHandle) == sizeof(TDBHandle) &&
              TRANSFERENCIA_HANDLE_MAGIC == TDBHandle::Magic &&
              offsetof(TransferenciaHandle, magic) == offsetof(TDBHandle, magic) &&
              offsetof(TransferenciaHandle, sessionName) == offsetof(TDBHandle, sessionName) &&
              offsetof(TransferenciaHandle, connectionName) == offsetof(TDBHandle, connectionName));

#define EXPORTADA extern "C" __attribute__((visibility("default")))

EXPORTADA const char TransferenciaVersao[] = TRANSFERENCIA_VERSAO;

EXPORTADA void DBSync(int a, void* Handle, int c) {
    Modulo::DBSync(a, Handle, c);
}

EXPORTADA void Ex_F_OrdemTransferencia(int a, unsigned char Modal) {
    Modulo::Ex_F_OrdemTransferencia(a, Modal);
}

EXPORTADA void LibExit() {
    Modulo::LibExit();
}
