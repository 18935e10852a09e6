// The printed listing of what a grid shows: one column per grid column (bold title on a grey band,
// the field's value on the detail band, numbers to the right), the page turned to landscape when
// the columns do not fit in portrait, and the columns that do not fit even then left out.
#pragma once

#include "C_EntryGrid5.h"
#include "U_Relatorio_Default5.h"

class TDBGrid;
class TField;
class TGridBandedView;
class TGridView;

class TF_Listagem5 : public TF_Relatorio_Default5, public TListagemGrade {
    Q_OBJECT
public:
    explicit TF_Listagem5(QObject* owner = nullptr);
    ~TF_Listagem5() override;
    // The listing of one print of a list, owned by the application (TF_EntryGrid5::CriaListagem).
    static std::unique_ptr<TListagemGrade> Cria();

    TQRBand* ColumnHeaderBand1;
    TQRBand* DetailBand1;

    // Builds the columns of a plain grid (every column), a table view (every column) or a banded
    // view (its visible columns). Once, on a fresh instance, before the preview.
    void CriaRelatorio(TDBGrid* Grid);
    void CriaRelatorio(TGridView* cxGridTV);
    void CriaRelatorio(TGridBandedView* cxGridBDTV);

    // --- the listing as the browse form prints it
    void CriaRelatorio(QWidget* Grade) override;
    void SetTitulo(const QString& Titulo) override;
    void Preview() override;

private:
    enum TTipoGrade { tgPlain, tgView };
    void AdicionaColuna(TField* Campo, const QString& FieldName, const QString& Titulo, int Largura, TTipoGrade Tipo);
    bool m_paisagem = false;
};

// The listing while one is printed.
extern TF_Listagem5* F_Listagem5;
