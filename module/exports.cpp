// The library's whole interface with the host: three C exports (load and unload: U_Carga).
#include "module/U_Transferencia.h"

#define EXPORTADA extern "C" __attribute__((visibility("default")))

EXPORTADA void DBSync(int a, void* Handle, int c) { Modulo::DBSync(a, Handle, c); }

EXPORTADA void Ex_F_OrdemTransferencia(int a, unsigned char Modal) { Modulo::Ex_F_OrdemTransferencia(a, Modal); }

EXPORTADA void LibExit() { Modulo::LibExit(); }
