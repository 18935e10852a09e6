// What runs when the library is loaded and unloaded. The library links this unit last, so every
// other unit's static data is initialised before the module creates its objects.
#include "module/U_Transferencia.h"

__attribute__((constructor)) static void carregaBiblioteca() { Modulo::Carregar(); }

__attribute__((destructor)) static void descarregaBiblioteca() { Modulo::Descarregar(); }
