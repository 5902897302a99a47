#include "errors/TErrContainer.h"

#include "errors/ErrorCatalogue.h"

// Provisional implementation; the catalogue and the log replace it.
TErrContainer::TErrContainer(QObject *owner) : QObject(owner)
{
    fLastErrorMessage = get_ErrorMessageByCode(0);
}

TErrContainer::~TErrContainer() = default;

void TErrContainer::setLastErrorCode(int code)
{
    fLastErrorCode = code;
    fLastErrorMessage = get_ErrorMessageByCode(code);
}

void TErrContainer::setLanguage(TErrorLanguages language)
{
    fLanguage = language;
    fLastErrorMessage = get_ErrorMessageByCode(fLastErrorCode);
}

QString TErrContainer::get_ErrorMessageByCode(int errorCode) const
{
    return qn::errors::find_ErrorMessage(errorCode, fLanguage);
}
